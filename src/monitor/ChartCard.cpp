/*
 * ElidedText paints one line of text in a tint, eliding it to its width, and reports a size hint
 * that is measured only when the text or font changes and rounded up to 12-pixel steps. ChartCard
 * stacks a title row, a chart and an optional footnote in its content layout. The value sits
 * beside the title, or on a second row under it, and fitValue picks the row from the chart's width
 * after each change of title, value or size. The chart's accessible name and description follow
 * the title and value, and the footnote's visibility records whether there is one.
 */
#include "monitor/ChartCard.h"

#include "ui/PaintedText.h"
#include "ui/UntrustedText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- ElidedText

ElidedText::ElidedText(const QString& text, const QFont& font, Theme::Tint tint, QWidget* parent)
    : QWidget(parent), text_(text), tint_(tint)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The tooltip keeps the whole text, since the painted text may be elided.
    setToolTip(UntrustedText::toolTip(text));
    hint_ = measure();
    // The tint is resolved at paint time, so an appearance change only needs a repaint.
    connect(&Theme::Notifier::shared(), &Theme::Notifier::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void ElidedText::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        hint_ = measure();
        updateGeometry();
    }
}

void ElidedText::setText(const QString& text)
{
    // Equal text returns early, without measuring again or resetting the tooltip.
    if (text == text_) return;
    const QSize before = hint_;
    text_ = text;
    hint_ = measure();
    setToolTip(UntrustedText::toolTip(text));
    // A figure that changes every second mostly keeps its width (the size hint goes in steps):
    // the page is laid out again only when it needs another width.
    if (sizeHint() != before) updateGeometry();
    update();
}

void ElidedText::setTrailing(bool trailing)
{
    trailing_ = trailing;
    update();
}

void ElidedText::setSurface(Theme::Color surface)
{
    surface_ = surface;
    // paintEvent fills its rect only once a surface is set, so only then can Qt skip painting the
    // parent underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

void ElidedText::setTint(Theme::Tint tint)
{
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

QString ElidedText::shownText() const { return PaintedText::elided(font(), text_, width()); }

QSize ElidedText::sizeHint() const { return hint_; }

QSize ElidedText::measure() const
{
    // Measured as the text is shaped (a fallback face's taller line, its real width), so
    // it is neither cut nor elided while it fits.
    const PaintedText::LineMetrics line = PaintedText::measure(font(), text_);
    constexpr int kStep = 12;
    const int wide = int(std::ceil(line.width)) + 1;
    // A width of 30.2 gives ceil 31 plus 1, which is 32, rounded up to a step as (32 + 11) / 12 *
    // 12 = 36.
    return QSize((wide + kStep - 1) / kStep * kStep, int(std::ceil(line.height())));
}

QSize ElidedText::minimumSizeHint() const
{
    const int ellipsis = int(std::ceil(PaintedText::width(font(), QStringLiteral("…"))));
    // The minimum is three ellipses wide, 24 for an 8-pixel ellipsis, or the full hint if the text
    // is narrower.
    return QSize(std::min(ellipsis * 3, sizeHint().width()), sizeHint().height());
}

void ElidedText::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    if (surface_) p.fillRect(e->rect(), Theme::color(*surface_));
    p.setLayoutDirection(layoutDirection());
    p.setFont(font());
    p.setPen(tint_.resolve());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Trailing in left-to-right gives AlignRight, and trailing in right-to-left gives AlignLeft.
    // AlignAbsolute keeps Qt from mirroring the side again.
    const Qt::Alignment edge = (rtl != trailing_) ? Qt::AlignRight : Qt::AlignLeft;
    PaintedText::draw(p, QRectF(rect()), edge | Qt::AlignVCenter | Qt::AlignAbsolute, text_);
}

// ---------------------------------------------------------------- ChartCard

ChartCard::ChartCard(const QString& title, const QString& value, std::optional<QString> footnote, QWidget* chart,
                     QWidget* parent)
    : CardFrame(16, 14, parent), chart_(chart)
{
    setObjectName(QStringLiteral("chartCard"));
    auto* column = contentLayout();
    column->setSpacing(12);
    top_ = new QGridLayout;
    top_->setHorizontalSpacing(8);
    top_->setVerticalSpacing(2);
    title_ = new QLabel(title);
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(Theme::font(Theme::TextStyle::headline));
    value_ = new ElidedText(value, Theme::font(Theme::TextStyle::callout), Theme::Tint(Theme::Level::secondary));
    value_->setObjectName(QStringLiteral("value"));
    value_->setTrailing(true);
    value_->setSurface(Theme::Color::surfaceElevated);
    top_->addWidget(title_, 0, 0, Qt::AlignBottom | Qt::AlignLeading);
    top_->setColumnStretch(1, 1);
    // Row 0, column 1 holds the value, and the stretch on column 1 gives it the width the title
    // leaves.
    placeValue(false);
    column->addLayout(top_);
    // The chart's width is the room fitValue compares against.
    chart_->setParent(this);
    chart_->setFixedHeight(kChartHeight);
    column->addWidget(chart_);
    footnote_ = new ElidedText(footnote.value_or(QString()), Theme::font(Theme::TextStyle::caption), Theme::Tint(Theme::Level::secondary));
    footnote_->setObjectName(QStringLiteral("footnote"));
    footnote_->setSurface(Theme::Color::surfaceElevated);
    // footnote() reads this hidden state as "no footnote", so it must match has_value.
    footnote_->setVisible(footnote.has_value());
    column->addWidget(footnote_);
    auto recolour = [this] {
        QPalette pal = title_->palette();
        pal.setColor(QPalette::WindowText, Theme::foreground(Theme::Level::primary));
        title_->setPalette(pal);
    };
    // Applied now, and again on each appearance change, because the theme colour is not a
    // stylesheet rule.
    recolour();
    connect(&Theme::Notifier::shared(), &Theme::Notifier::appearanceChanged, this, recolour);
    updateAccessibility();
}

void ChartCard::setTitle(const QString& title)
{
    // The page sets every text with each sample; most of them read as before.
    if (title == title_->text()) return;
    title_->setText(title);
    updateAccessibility();
    fitValue();
}

void ChartCard::setValue(const QString& value)
{
    if (value == value_->text()) return;
    value_->setText(value);
    updateAccessibility();
    fitValue();
}

void ChartCard::placeValue(bool ownLine)
{
    // The widget is removed first so it never occupies two grid cells.
    top_->removeWidget(value_);
    if (ownLine) {
        // Under the title, from the leading edge: the whole width for the value.
        value_->setTrailing(false);
        top_->addWidget(value_, 1, 0, 1, 2, Qt::AlignTop);
    } else {
        value_->setTrailing(true);
        top_->addWidget(value_, 0, 1, Qt::AlignBottom);
    }
    valueOnOwnLine_ = ownLine;
}

void ChartCard::fitValue()
{
    // Beside the title while both fit on the row (long German and Russian values at the
    // window's minimum width do not); else on a line of its own, and elided only if even
    // that is too short.
    const int room = chart_->width();
    // Before the first layout the width is 0, so the placement is kept until resizeEvent calls
    // again.
    if (room <= 0) return;
    // A 120-pixel title, 8 spacing and a 96-pixel value make 224, which is over a room of 200, so
    // the value moves to its own line.
    const bool ownLine = title_->sizeHint().width() + top_->horizontalSpacing() + value_->sizeHint().width() > room;
    if (ownLine != valueOnOwnLine_) placeValue(ownLine);
}

void ChartCard::resizeEvent(QResizeEvent* e)
{
    CardFrame::resizeEvent(e);
    fitValue();
}

void ChartCard::setFootnote(std::optional<QString> footnote)
{
    // A missing footnote also clears the text, so a hidden label holds nothing stale.
    footnote_->setText(footnote.value_or(QString()));
    footnote_->setVisible(footnote.has_value());
}

QString ChartCard::title() const { return title_->text(); }
QString ChartCard::value() const { return value_->text(); }
std::optional<QString> ChartCard::footnote() const
{
    // isHidden reflects only this widget's explicit hide, not a hidden card.
    if (footnote_->isHidden()) return std::nullopt;
    return footnote_->text();
}

void ChartCard::updateAccessibility()
{
    chart_->setAccessibleName(title_->text());
    chart_->setAccessibleDescription(value_->text());
}
