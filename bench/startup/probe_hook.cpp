// Linked into quorlent_probed only: the application's own entry (src/main.cpp) with this
// probe beside it. When QApplication is constructed under QRL_BENCH_REPORT, it reports when
// the main window was mapped, when its first overview was painted and the resident memory
// then; with QRL_BENCH_TOUR also set it shows every page once, reports the resident memory
// again, and quits. With QRL_BENCH_WRITE_TEXTS=<file> it writes the texts of that first frame
// for the text floor (text_window.cpp). The shipped executable carries none of this.
#include "StartupProbe.h"

#include "app/AppRouter.h"
#include "history/ScanHistory.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowPaintProbe.h"
#include "shell/Sidebar.h"
#include "ui/FontMatches.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        // The event loop deletes the pages left behind as soon as it gets back; processEvents
        // called from inside it does not, so the probe does it here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every text the window shows, one line each: kind, box (relative to the central widget), the
// font (QFont::toString) and the text, tab-separated; the first line is the window's size.
// Texts our own widgets paint stand as their accessible names, unless a label inside says them.
void writeTexts(QMainWindow& window, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QWidget* origin = window.centralWidget() ? window.centralWidget() : &window;
    file.write(QStringLiteral("window\t%1\t%2\n").arg(window.width()).arg(window.height()).toUtf8());
    auto write = [&](const char* kind, QWidget* widget, QRect box, const QFont& font, QString text) {
        if (text.isEmpty()) return;
        box.moveTopLeft(widget->mapTo(&window, box.topLeft()) - origin->mapTo(&window, QPoint()));
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        file.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                       .arg(QLatin1String(kind))
                       .arg(box.x())
                       .arg(box.y())
                       .arg(box.width())
                       .arg(box.height())
                       .arg(font.toString(), text)
                       .toUtf8());
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        if (auto* menuBar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : menuBar->actions()) write("menu", w, menuBar->actionGeometry(action), w->font(), action->text());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            write("label", w, w->rect(), w->font(), label->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            write("edit", w, w->rect(), w->font(), edit->text().isEmpty() ? edit->placeholderText() : edit->text());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int row = 0; row < list->count(); ++row) {
                QListWidgetItem* item = list->item(row);
                const QVariant font = item->data(Qt::FontRole);
                write("label", list->viewport(), list->visualItemRect(item), font.isValid() ? font.value<QFont>() : list->font(), item->text());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) {
            write("button", w, w->rect(), w->font(), button->text());
        } else {
            const QList<QLabel*> labels = w->findChildren<QLabel*>();
            const bool saidInside = std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return !l->text().isEmpty(); });
            if (!saidInside) write("label", w, w->rect(), w->font(), w->accessibleName());
        }
    }
}

void tour(MainWindow& window)
{
    AppRouter& router = AppRouter::shared();
    QList<SidebarItem> stops;
    if (auto* sidebar = window.findChild<Sidebar*>())
        for (int row = 0; row < sidebar->list()->count(); ++row)
            if (std::optional<SidebarItem> item = Sidebar::itemOf(sidebar->list()->item(row))) stops << *item;
    for (const SidebarItem& item : stops) {
        router.setSelection(item);
        // The history page reads the stored scans.
        if (item == SidebarItem::pro(ProFeature::history)) ScanHistory::shared();
        settle();
    }
    router.setStatusFocus(CapabilityStatus::warning);
    settle();
    window.searchField()->setText(QStringLiteral("memory"));
    settle();
    window.searchField()->clear();
    router.setSelection(SidebarItem::overview());
    settle();
    StartupProbe::resident("tour");
}

class Probe : public QObject {
public:
    Probe() : map_(QStringLiteral("Quorlent"), [this](QWindow* w) { mapped(w); }, this) {}

private:
    void mapped(QWindow*)
    {
        StartupProbe::stage("mapped");
        StartupProbe::stopIfAsked("mapped");
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<MainWindow*>(top)) {
                window_ = window;
                overview_ = std::make_unique<MainWindowPaintProbe>(*window, DetailRoute::Kind::overview, [this] { painted(); });
                return;
            }
    }
    // The page's first paint event comes before any of it is drawn: the moment is stamped once the
    // repaint it belongs to has drawn the page and put it on the screen, when the event loop
    // next turns, ahead of whatever else waits for that turn (the application's own work after
    // its first page).
    void painted() { QCoreApplication::postEvent(this, new QEvent(drawnEvent()), Qt::HighEventPriority); }
    static QEvent::Type drawnEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != drawnEvent()) return QObject::event(e);
        drawn();
        return true;
    }
    void drawn()
    {
        StartupProbe::stage("painted");
        StartupProbe::stopIfAsked("painted");
        // A start that shows onboarding measures another start than the one asked for.
        StartupProbe::flag("onboarding", AppRouter::shared().showOnboarding());
        // Whether the interface thread's font engines took the font matches made ahead: they
        // reach it only while the executable itself defines fontconfig's two calls.
        StartupProbe::flag("font_matches_taken", FontMatches::taken() > 0);
        // QRL_BENCH_SHOT=<file.png> keeps a picture of the window as the start left it (once the
        // machine's readings are in), to compare the look of two builds' starts.
        const QString shot = qEnvironmentVariable("QRL_BENCH_SHOT");
        if (!shot.isEmpty()) {
            QTimer::singleShot(1500, this, [this, shot] {
                if (window_) window_->grab().save(shot);
                QApplication::quit();
            });
            return;
        }
        // Memory as the first frame leaves it, before the work that waits for that frame.
        StartupProbe::resident("start");
        StartupProbe::stopIfAsked("start");
        const QString texts = qEnvironmentVariable("QRL_BENCH_WRITE_TEXTS");
        if (!texts.isEmpty() && window_) writeTexts(*window_, texts);
        QTimer::singleShot(0, this, [this] {
            if (qEnvironmentVariableIsSet("QRL_BENCH_TOUR") && window_) tour(*window_);
            QApplication::quit();
        });
    }

    StartupProbe::MapWatch map_;
    QPointer<MainWindow> window_;
    std::unique_ptr<MainWindowPaintProbe> overview_;
};

void install()
{
    if (StartupProbe::reportPath().isEmpty()) return;
    StartupProbe::stage("application");
    new Probe;  // lives as long as the process
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
