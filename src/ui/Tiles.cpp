/*
 * Builds the page-level widgets: a gradient icon tile, a page header, a clickable count tile, a
 * symbol-caption-value pill and an empty-state placeholder. IconTile's static paint draws a
 * rounded gradient square with a white symbol through Symbols::draw. Its static picture keeps one
 * process-wide table of rendered tiles, and paintEvent copies the kept image or falls back to
 * paint. ScreenHeader lays an IconTile of 40 beside its labels and a trailing widget that can be
 * swapped. StatTile and SpecPill paint their own rounded backgrounds and, like IconTile, repaint
 * when Theme::Notifier reports an appearance change.
 */
#include "ui/Tiles.h"

#include "ui/Accessibility.h"
#include "ui/PaintedText.h"
#include "ui/SmoothCorners.h"
#include "ui/SymbolView.h"
#include "ui/Symbols.h"
#include "ui/ThemedLabel.h"
#include "ui/UntrustedText.h"

#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Every rounded shape here comes from SmoothCorners::path, so tile backgrounds, pill backgrounds
// and StatTile's focus ring share one corner shape.
QPainterPath rounded(const QRectF& r, qreal radius) { return SmoothCorners::path(r, radius); }
}  // namespace

// ---- IconTile -------------------------------------------------------------------------------

IconTile::IconTile(const QString& symbol, qreal size, Theme::LinearGradient gradient, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), gradient_(std::move(gradient)), stops_(gradient_.stops)
{
    UiAccessibility::install();
    setObjectName(QStringLiteral("iconTile"));
    // Rounded up to a whole pixel, so a size of 40.5 gives a 41-pixel widget and the painted
    // square is never clipped.
    const int s = int(std::ceil(size));
    setFixedSize(s, s);
    setAccessibleName(QString());  // decorative: hidden from assistive technology
    // The gradient's colours are only resolved while painting, so a repaint is all an appearance
    // change needs.
    connect(&Theme::Notifier::shared(), &Theme::Notifier::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void IconTile::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    update();
}

void IconTile::paint(QPainter& p, const QRectF& r, const QString& symbol, const Theme::LinearGradient& g,
                     Qt::LayoutDirection direction)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The radius and the symbol box both come from the shorter side: for a 40 by 40 rect the
    // radius is 10.4 and the symbol box is 19.2 square, centred.
    const qreal size = qMin(r.width(), r.height());
    p.fillPath(rounded(r, size * 0.26), Theme::toQGradient(g, r, direction));
    const qreal s = size * 0.48;
    // The symbol's live area fills this box; Symbols::draw lets the em overhang it a little.
    Symbols::draw(p, symbol, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), QColor(Qt::white));
    p.restore();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    Theme::LinearGradient live = gradient_;
    // The stops are resolved now, so the current appearance is part of the gradient and therefore
    // part of picture's key.
    live.stops = stops_.resolve();
    // A look's first request gets null and paints directly; a later request renders the image once
    // and copies it from then on.
    if (const QImage* kept = picture(symbol_, size_, live, layoutDirection(), devicePixelRatioF()))
        p.drawImage(QPointF(0, 0), *kept);
    else
        paint(p, QRectF(0, 0, size_, size_), symbol_, live, layoutDirection());
}

const QImage* IconTile::picture(const QString& symbol, qreal size, const Theme::LinearGradient& gradient,
                                Qt::LayoutDirection direction, qreal ratio)
{
    // A page shows the same few tiles again and again (every visit, every card of a kind):
    // the gradient's outline and the symbol's are filled once per look, then copied. A look
    // asked for once (most tiles of the first page at start) is only noted, not kept.
    static QHash<QString, QImage> pictures;
    // The key holds everything that changes the pixels: symbol, size, direction, device pixel
    // ratio and the gradient's end points. Two tiles share an image only when they would paint
    // alike.
    QString key = QStringLiteral("%1|%2|%3|%4|%5,%6,%7,%8")
                      .arg(symbol)
                      .arg(size)
                      .arg(int(direction))
                      .arg(ratio)
                      .arg(gradient.start.x())
                      .arg(gradient.start.y())
                      .arg(gradient.end.x())
                      .arg(gradient.end.y());
    // Each stop adds its position and its colour as hexadecimal ARGB, so stops of the same colour
    // at other positions give another key.
    for (const QGradientStop& stop : gradient.stops) key += QStringLiteral("|%1:%2").arg(stop.first).arg(stop.second.rgba64().toArgb32(), 0, 16);
    auto it = pictures.find(key);
    // A key seen for the first time is stored with a null image as a mark, and nothing is rendered
    // yet.
    if (it == pictures.end()) {
        // A handful of looks at a time; start afresh rather than grow without bound.
        if (pictures.size() > 128) pictures.clear();
        // The table is emptied before this insert once it holds more than 128 keys, which drops
        // rendered images as well as marks.
        pictures.insert(key, QImage());
        return nullptr;
    }
    // The key's second request renders into the null slot; from then on the same image is
    // returned.
    if (it->isNull()) {
        // The image is in device pixels, rounded up: a size of 40 at a ratio of 1.5 gives 60
        // pixels a side.
        const int side = int(std::ceil(size * ratio));
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter works in logical units, and drawing the image at the
        // origin covers exactly size by size.
        image.setDevicePixelRatio(ratio);
        // Cleared first because the rounded corners leave the image's corners unpainted.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setLayoutDirection(direction);
        paint(p, QRectF(0, 0, size, size), symbol, gradient, direction);
        p.end();
        *it = image;
    }
    // The pointer is into the static table, so it is only good until the next call, which may
    // insert into or clear it.
    return &*it;
}

// ---- ScreenHeader ---------------------------------------------------------------------------

ScreenHeader::ScreenHeader(const QString& symbol, const QString& title, std::optional<QString> subtitle,
                           Theme::LinearGradient gradient, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("screenHeader"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(12);
    // The header's tile is always 40 pixels, whatever the title's font size.
    row_->addWidget(new IconTile(symbol, 40, std::move(gradient)), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ThemedLabel(title, Theme::font(Theme::TextStyle::title2, QFont::DemiBold), Theme::Level::primary);
    titleLabel->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleLabel);
    // The subtitle label exists even without a subtitle, only hidden, so setSubtitle can show one
    // later without changing the layout.
    subtitle_ = new ThemedLabel(subtitle.value_or(QString()), Theme::font(Theme::TextStyle::callout), Theme::Level::secondary);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setVisible(subtitle.has_value());
    texts->addWidget(subtitle_);
    row_->addLayout(texts);
    row_->setAlignment(texts, Qt::AlignVCenter);
    // The flexible gap: at least 12, with the row's spacing on both of its sides. Qt puts
    // no spacing next to a spacer item, so the spacing after it is part of the fixed length.
    row_->addStretch(1);
    row_->addSpacing(12 + 12);
    // Added after the fixed spacing, so trailing content sits at the row's far end.
    setTrailing(trailing);
}

void ScreenHeader::setSubtitle(const std::optional<QString>& subtitle)
{
    subtitle_->setText(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
}

void ScreenHeader::setTrailing(QWidget* trailing)
{
    // The old trailing widget is taken out of the row and deleted later, so a caller must not keep
    // using it after replacing it.
    if (trailing_) {
        row_->removeWidget(trailing_);
        trailing_->deleteLater();
    }
    trailing_ = trailing;
    if (trailing) row_->addWidget(trailing, 0, Qt::AlignVCenter);
}

// ---- StatTile -------------------------------------------------------------------------------

StatTile::StatTile(qint64 count, const QString& title, const QString& symbol, const QColor& color,
                   std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), count_(count), title_(title), symbol_(symbol), color_(color), action_(std::move(action))
{
    setObjectName(QStringLiteral("statTile"));
    // Reached by Tab (a click does not leave a focus ring behind).
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    hover_ = new HoverHighlight(this, 10);
    number_ = new NumericText(this);
    // The first value is set with a zero Animation, while setCount uses NumericText's default.
    number_->setValue(count, Theme::Animation{0, {}});
    setAccessibleName(spokenText(title, count));
    // With no action the click does nothing beyond the button's own signals.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    connect(&Theme::Notifier::shared(), &Theme::Notifier::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QString StatTile::spokenText(const QString& title, qint64 count) { return title + QStringLiteral(": ") + QString::number(count); }

void StatTile::setCount(qint64 count)
{
    // An unchanged count returns early, so the number is not set again and the accessible name not
    // reset.
    if (count == count_) return;
    count_ = count;
    number_->setValue(count);
    setAccessibleName(spokenText(title_, count));
    update();
}

QSize StatTile::minimumSizeHint() const
{
    const QFontMetrics big(Theme::font(Theme::TextStyle::title2, QFont::Bold));
    const qreal title = PaintedText::lineHeight(Theme::font(Theme::TextStyle::caption), title_);
    // The width is the two 12-pixel margins, a 24 slot for the symbol, a 12 gap and 40 for the
    // text: 100 in all. The height is the margins plus the count's line, a 1-pixel gap and the
    // caption's line height.
    return QSize(12 + 24 + 12 + 40 + 12, 12 + big.height() + 1 + int(std::ceil(title)) + 12);
}

QSize StatTile::sizeHint() const
{
    QSize s = minimumSizeHint();
    const qreal title = PaintedText::width(Theme::font(Theme::TextStyle::caption), title_);
    // Widened to fit the whole caption: a caption 90 wide gives 12 + 24 + 12 + 90 + 12 = 150.
    s.setWidth(qMax(s.width(), 12 + 24 + 12 + int(std::ceil(title)) + 12));
    return s;
}

// The whole rectangle takes clicks, corners outside the rounded shape included.
bool StatTile::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void StatTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor color = color_.resolve();
    QColor tint = color;
    // The background is the colour at a tenth of its own alpha, so an already translucent colour
    // gives a fainter tint.
    tint.setAlphaF(color.alphaF() * 0.1f);
    p.fillPath(rounded(r, 10), tint);
    hover_->paint(p, r);
    if (hasFocus()) {
        // The keyboard's place: a ring in the tile's own colour inside its edge.
        QColor ring = color;
        ring.setAlphaF(0.75);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(r.adjusted(1, 1, -1, -1), 9));
    }

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont big = Theme::font(Theme::TextStyle::title2, QFont::Bold);
    const QFont small = Theme::font(Theme::TextStyle::caption);
    const QFontMetricsF bm(big);
    const qreal titleHeight = PaintedText::lineHeight(small, title_);
    const qreal symbolSize = Theme::pixelSize(Theme::TextStyle::title2);
    const qreal textHeight = bm.height() + 1 + titleHeight;
    const qreal top = (r.height() - textHeight) / 2;
    // Leading edge: symbol, then the count over the title.
    auto mirrored = [&](QRectF box) {
        // Reflects a box across the tile's width: with r 200 wide, a box at x 12 and 24 wide moves
        // to x 164, keeping the 12-pixel margin on the right.
        return rtl ? QRectF(r.width() - box.right(), box.top(), box.width(), box.height()) : box;
    };
    const QRectF symbolBox = mirrored(QRectF(12, (r.height() - symbolSize) / 2, symbolSize, symbolSize));
    Symbols::draw(p, symbol_, symbolBox, color);
    const qreal textX = 12 + symbolSize + 12;
    // Clamped at 0, so a tile narrower than the symbol and its margins gets an empty text box
    // rather than a negative width.
    const qreal textW = qMax<qreal>(0, r.width() - textX - 12);
    const Qt::Alignment leading = Qt::AlignLeft | Qt::AlignAbsolute;
    // The boxes are already mirrored, so the alignment is absolute; otherwise Qt would flip it a
    // second time in right-to-left.
    const Qt::Alignment align = rtl ? (Qt::AlignRight | Qt::AlignAbsolute) : leading;
    p.setFont(big);
    p.setPen(Theme::foreground(Theme::Level::primary));
    number_->paint(p, mirrored(QRectF(textX, top, textW, bm.height())), align | Qt::AlignVCenter);
    p.setFont(small);
    p.setPen(Theme::foreground(Theme::Level::secondary));
    PaintedText::draw(p, mirrored(QRectF(textX, top + bm.height() + 1, textW, titleHeight)), align | Qt::AlignVCenter, title_);
}

// ---- SpecPill -------------------------------------------------------------------------------

SpecPill::SpecPill(const QString& symbol, const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent), symbol_(symbol), value_(value)
{
    UiAccessibility::install();  // before any child: Qt may look the pill up as they are made
    setObjectName(QStringLiteral("specPill"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    const qreal symbolSize = Theme::pixelSize(Theme::TextStyle::title3);
    row->addWidget(new SymbolView(symbol, symbolSize, [] { return QBrush(Theme::brandPrimary()); }, 24), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* caption = new ThemedLabel(title, Theme::font(Theme::TextStyle::caption), Theme::Level::secondary);
    caption->setObjectName(QStringLiteral("title"));
    caption->setEdgeAlignment(false, Qt::AlignVCenter);
    texts->addWidget(caption);
    auto* v = new ThemedLabel(value, Theme::font(Theme::TextStyle::callout, QFont::Medium), Theme::Level::primary);
    v->setObjectName(QStringLiteral("value"));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->setEdgeAlignment(false, Qt::AlignVCenter);
    // The Ignored policy and a minimum width of 1 let the layout, not the text, fix the label's
    // width; elide then fits the text to it.
    v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    v->setMinimumWidth(1);
    valueLabel_ = v;
    texts->addWidget(v);
    row->addLayout(texts, 1);
    // The tooltip keeps the whole value when the label shows it elided.
    setToolTip(UntrustedText::toolTip(value));
    setAccessibleName(title + QStringLiteral(", ") + value);  // caption and value, read as one
    connect(&Theme::Notifier::shared(), &Theme::Notifier::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QString SpecPill::shownValue() const { return valueLabel_->text(); }

void SpecPill::elide()
{
    const QFontMetrics fm(valueLabel_->font());
    // Elided from the full value_ each time, not from the shown text, so widening the pill brings
    // characters back.
    valueLabel_->setText(fm.elidedText(value_, Qt::ElideMiddle, valueLabel_->width()));
}

void SpecPill::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The layout is activated first so that valueLabel_ already has its new width when elide reads
    // it.
    if (layout()) layout()->activate();
    elide();
}

void SpecPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rounded(QRectF(rect()), 10), Theme::surfaceSunken());
}

// ---- EmptyStateView -------------------------------------------------------------------------

EmptyStateView::EmptyStateView(const QString& symbol, const QString& title, std::optional<QString> message, QWidget* parent)
    : QWidget(parent)
{
    UiAccessibility::install();  // before any child: Qt may look the view up as they are made
    setObjectName(QStringLiteral("emptyState"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignCenter);
    symbol_ = new SymbolView(symbol, 40, [] { return QBrush(Theme::foreground(Theme::Level::tertiary)); }, 48);
    stack->addWidget(symbol_, 0, Qt::AlignHCenter);
    auto* t = new ThemedLabel(title, Theme::font(Theme::TextStyle::title3, QFont::DemiBold), Theme::Level::primary);
    title_ = t;
    t->setObjectName(QStringLiteral("title"));
    t->setAlignment(Qt::AlignHCenter);
    stack->addWidget(t, 0, Qt::AlignHCenter);
    // The accessible name is the title, followed by ", " and the message when there is one.
    QStringList spoken{title};
    if (message) {
        auto* m = new ThemedLabel(*message, Theme::font(Theme::TextStyle::callout), Theme::Level::secondary);
        m->setObjectName(QStringLiteral("message"));
        m->setWordWrap(true);
        m->setAlignment(Qt::AlignHCenter);
        stack->addWidget(m, 0, Qt::AlignHCenter);
        message_ = m;
        spoken << *message;
    }
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

QSize EmptyStateView::minimumSizeHint() const
{
    QSize s = QWidget::minimumSizeHint();
    if (message_) {
        // The message's width is set from the view's (below); counting it here would keep
        // the view from ever getting narrower than it once was.
        const QMargins m = contentsMargins() + layout()->contentsMargins();
        // The width is the margins plus the wider of the symbol's minimum (its hint or its set
        // minimum size) and the title's minimum hint.
        s.setWidth(m.left() + m.right() + qMax(symbol_->minimumSizeHint().expandedTo(symbol_->minimumSize()).width(),
                                               title_->minimumSizeHint().width()));
    }
    return s;
}

void EmptyStateView::resizeEvent(QResizeEvent* e)
{
    // A wrapping label asks for an arbitrary width; give it the room there is, up to 360.
    if (message_) message_->setFixedWidth(qMax(1, qMin(kMessageMaxWidth, width() - 64)));
    // The width is set before the base call, so the message's height for width is current when the
    // layout next runs.
    QWidget::resizeEvent(e);
}
