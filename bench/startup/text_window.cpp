// The floor of the first painted overview: the bare window (bare_window.cpp) showing the texts of
// our first frame and nothing else, as plain Qt widgets placed where ours are, in the same fonts:
// a menu bar, tool buttons, a line edit and labels. No models, icons, layouts or painting of its
// own. What it costs beyond the bare window is what Qt itself costs to put those texts on the
// screen from a cold start: fontconfig, the font list, a font engine per face and size, shaping
// and glyphs, all on the one thread that paints.
//
// The texts come from a start of ours (QRL_BENCH_TEXTS=<file>, written by probe_hook.cpp), read
// after the application object as ours reads its string table. The font work that can leave the
// painting thread leaves it as ours does: fontconfig's set-up, Qt's font list and the font matches
// of the faces the texts use (FontMatches) are made on workers. Under QRL_BENCH_REPORT it reports
// when it was mapped, when its texts were first painted and its resident memory then, and quits.
#include "StartupProbe.h"

#include "ui/FontMatches.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <fontconfig/fontconfig.h>

#include <map>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Stamped once the repaint that drew the texts has put them on the screen, when the event loop
// next turns: the moment ours stamps its first painted overview.
class Drawn : public QObject {
public:
    static QEvent::Type type()
    {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != type()) return QObject::event(e);
        StartupProbe::stage("painted");
        StartupProbe::stopIfAsked("painted");
        StartupProbe::flag("font_matches_taken", FontMatches::taken() > 0);
        QTimer::singleShot(0, qApp, [] {
            StartupProbe::resident("start");
            if (!StartupProbe::reportPath().isEmpty()) QApplication::quit();
        });
        return true;
    }
};

class Content : public QWidget {
public:
    explicit Content(Drawn& drawn) : drawn_(drawn) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted_) return;
        painted_ = true;
        QCoreApplication::postEvent(&drawn_, new QEvent(Drawn::type()), Qt::HighEventPriority);
    }

private:
    Drawn& drawn_;
    bool painted_ = false;
};

// One line of the texts file: kind, x, y, width, height, font, text.
using Fields = QList<QByteArray>;

bool isText(const Fields& fields) { return fields.size() >= 7; }

QFont fontOf(const Fields& fields)
{
    QFont font;
    font.fromString(QString::fromUtf8(fields[5]));
    return font;
}

// The match of every face the texts use, made and kept for the painting thread's engines. A font
// given in points is matched by the family and pixel size it resolves to, as its engine asks.
void matchAhead(const QList<Fields>& lines)
{
    std::map<QString, std::set<std::pair<int, int>>> faces;
    for (const Fields& fields : lines) {
        if (!isText(fields)) continue;
        const QFont font = fontOf(fields);
        const QFontInfo resolved(font);
        faces[resolved.family()].insert({font.weight(), resolved.pixelSize()});
    }
    for (const auto& [family, sizes] : faces) {
        std::vector<FontMatches::Face> wanted;
        for (const auto& [weight, pixelSize] : sizes) wanted.push_back({weight, pixelSize});
        FontMatches::keepAhead(family, wanted);
    }
}

void place(QMainWindow& window, QWidget& content, const Fields& fields)
{
    const QString kind = QString::fromUtf8(fields[0]);
    if (kind == QLatin1String("window")) {
        if (fields.size() >= 3) window.resize(fields[1].toInt(), fields[2].toInt());
        return;
    }
    if (!isText(fields)) return;
    const QRect box(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
    const QFont font = fontOf(fields);
    const QString text = QString::fromUtf8(fields[6]);
    QWidget* widget = nullptr;
    if (kind == QLatin1String("menu")) {
        window.menuBar()->addMenu(text);  // the menu bar's own font, as ours
        return;
    } else if (kind == QLatin1String("button")) {
        auto* button = new QToolButton(&content);
        button->setText(text);
        widget = button;
    } else if (kind == QLatin1String("edit")) {
        auto* edit = new QLineEdit(&content);
        edit->setPlaceholderText(text);
        widget = edit;
    } else {
        auto* label = new QLabel(&content);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        widget = label;
    }
    widget->setFont(font);
    widget->setGeometry(box);
}

}  // namespace

int main(int argc, char** argv)
{
    std::thread fontconfig([] { FcInit(); });
    QApplication app(argc, argv);
    StartupProbe::stage("application");
    fontconfig.join();
    QList<Fields> lines;
    QFile texts(qEnvironmentVariable("QRL_BENCH_TEXTS"));
    if (texts.open(QIODevice::ReadOnly))
        for (const QByteArray& line : texts.readAll().split('\n'))
            if (!line.isEmpty()) lines << line.split('\t');
    std::thread fontList([lines] {
        QFontDatabase::families();
        QFontMetricsF(QFont()).height();
        matchAhead(lines);
    });
    StartupProbe::MapWatch watch(QStringLiteral("Quorlent"), [](QWindow*) {
        StartupProbe::stage("mapped");
        StartupProbe::stopIfAsked("mapped");
    });
    Drawn drawn;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorlent"));
    auto* content = new Content(drawn);
    window.setCentralWidget(content);
    window.resize(1180, 800);
    for (const Fields& fields : std::as_const(lines)) place(window, *content, fields);
    window.show();
    const int status = app.exec();
    fontList.join();
    return status;
}
