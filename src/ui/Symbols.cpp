#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QtDebug>

#include <cerrno>
#include <mutex>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Glyph {
    const char* ligature;
    char32_t codepoint;
    bool directional = false;
};

// Symbol name → Material Icons glyph. Code points are the font's own (checked against
// the ligatures by the tests), so drawing never depends on ligature shaping.
const QHash<QString, Glyph>& table()
{
    static const QHash<QString, Glyph> t = {
        // Capability sections
        {"info.circle", {"info_outline", 0xe88f}},
        {"info.circle.fill", {"info", 0xe88e}},
        {"cpu", {"memory", 0xe322}},
        {"square.stack.3d.up", {"layers", 0xe53b}},
        {"sparkles", {"auto_awesome", 0xe65f}},
        {"display", {"monitor", 0xef5b}},
        {"film", {"movie", 0xe02c}},
        {"camera", {"photo_camera", 0xe412}},
        {"internaldrive", {"storage", 0xe1db}},
        {"battery.100", {"battery_full", 0xe1a4}},
        {"network", {"lan", 0xeb2f}},
        {"lock.shield", {"security", 0xe32a}},
        // Statuses
        {"checkmark.circle.fill", {"check_circle", 0xe86c}},
        {"xmark.circle.fill", {"cancel", 0xe5c9}},
        {"exclamationmark.triangle.fill", {"warning", 0xe002}},
        {"circle.fill", {"circle", 0xef4a}},
        {"circle", {"radio_button_unchecked", 0xe836}},
        {"checkmark", {"check", 0xe5ca}},
        // Navigation, toolbar, menus
        {"square.grid.2x2", {"grid_view", 0xe9b0}},
        {"magnifyingglass", {"search", 0xe8b6}},
        {"arrow.clockwise", {"refresh", 0xe5d5}},
        {"square.and.arrow.up", {"ios_share", 0xe6b8}},
        {"doc.on.doc", {"content_copy", 0xe14d}},
        {"globe", {"language", 0xe894}},
        {"gearshape", {"settings", 0xe8b8}},
        {"chevron.forward", {"chevron_right", 0xe5cc, true}},
        {"chevron.backward", {"chevron_left", 0xe5cb, true}},
        {"arrow.forward", {"arrow_forward", 0xe5c8, true}},
        {"line.3.horizontal.decrease.circle", {"filter_list", 0xe152}},
        // Tools
        {"doc.richtext", {"article", 0xef42}},
        {"waveform.path.ecg", {"monitor_heart", 0xeaa2}},
        {"battery.100.bolt", {"battery_charging_full", 0xe1a3}},
        {"clock.arrow.circlepath", {"history", 0xe889}},
        // Reports
        {"curlybraces", {"data_object", 0xead3}},
        {"text.alignleft", {"format_align_left", 0xe236}},
        {"doc.plaintext", {"description", 0xe873}},
        // Overview: devices, pills, highlights
        {"laptopcomputer", {"laptop", 0xe31e}},
        {"desktopcomputer", {"desktop_windows", 0xe30c}},
        {"memorychip", {"developer_board", 0xe30d}},
        {"apple.logo", {"computer", 0xe30a}},
        {"play.rectangle", {"smart_display", 0xf06a}},
        {"film.stack", {"video_library", 0xe04a}},
        {"light.max", {"flare", 0xe3e4}},
        {"cube.transparent", {"view_in_ar", 0xe9fe}},
        {"sun.max", {"light_mode", 0xe518}},
        {"brain", {"psychology", 0xea4a}},
        {"touchid", {"fingerprint", 0xe90d}},
        // Battery and live monitor
        {"arrow.triangle.2.circlepath", {"sync", 0xe627}},
        {"thermometer.medium", {"thermostat", 0xf076}},
        {"battery.75", {"battery_5_bar", 0xebd4}},
        {"powerplug", {"power", 0xe63c}},
        {"bolt.slash", {"flash_off", 0xe3e6}},
        {"bolt.fill", {"bolt", 0xea0b}},
        {"calendar", {"calendar_today", 0xe935}},
        {"gauge.with.dots.needle.33percent", {"speed", 0xe9e4}},
        {"arrow.down.arrow.up", {"swap_vert", 0xe8d5}},
        // History
        {"equal.circle", {"drag_handle", 0xe25d}},
        {"square.on.square", {"filter_none", 0xe3e0}},
        {"plus.circle.fill", {"add_circle", 0xe147}},
        {"minus.circle.fill", {"remove_circle", 0xe15c}},
        // Updates
        {"arrow.down", {"arrow_downward", 0xe5db}},
        {"arrow.down.circle", {"arrow_circle_down", 0xf181}},
        {"arrow.triangle.2.circlepath.circle.fill", {"change_circle", 0xe2e7}},
        // Onboarding
        {"checklist", {"checklist", 0xe6b1}},
        {"person.crop.circle.badge.xmark", {"no_accounts", 0xf03e}},
    };
    return t;
}

const Glyph* find(const QString& symbolName)
{
    auto it = table().constFind(symbolName);
    if (it != table().constEnd()) return &it.value();
    static QMutex mutex;
    static QSet<QString> logged;
    QMutexLocker lock(&mutex);
    if (!logged.contains(symbolName)) {
        logged.insert(symbolName);
        qWarning().noquote() << "Symbols: no glyph for" << symbolName;
    }
    return nullptr;
}

constexpr const char* kFacePath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

const QString& family()
{
    static const QString f = [] {
        const char* path = kFacePath;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        const QString loaded = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
        if (loaded.isEmpty()) qWarning().noquote() << "Symbols: Material Icons font not found at" << path;
        return loaded;
    }();
    return f;
}
}  // namespace

namespace Symbols {

QString glyph(const QString& symbolName)
{
    const Glyph* g = find(symbolName);
    return g ? QString::fromLatin1(g->ligature) : QString();
}

char32_t codepoint(const QString& symbolName)
{
    const Glyph* g = find(symbolName);
    return g ? g->codepoint : 0;
}

bool isKnown(const QString& symbolName) { return table().contains(symbolName); }

bool mirrorsInRightToLeft(const QString& symbolName)
{
    auto it = table().constFind(symbolName);
    return it != table().constEnd() && it->directional;
}

namespace {
constexpr qreal kOutlineSize = 240;

// The outlines are read through FreeType from the face's own file, rather than through a font
// of the family: the family also names the package's compressed web copies, which the font
// database prefers, and each thread's first symbol would unpack one again. FreeType reads the
// file by parts, as it needs them, rather than from a mapping of it: the kernel maps the pages
// around every page read of a mapping, and the icons lie all over the file, so a mapping left
// nearly the whole face resident for the few symbols a page shows.
// A glyph's outline at kOutlineSize pixels (the pen at the origin, on the baseline), and the em
// square's centre.
struct Outline {
    QPainterPath path;
    QPointF emCentre;
};

// One face for the process, behind a lock: each outline is taken once and then kept, for every
// thread (a kept path is only ever copied, never changed).
class OutlineReader {
public:
    static OutlineReader& shared()
    {
        static OutlineReader* reader = new OutlineReader;  // FreeType is let go of with the process
        return *reader;
    }

    // The glyph of `cp` as Qt outlines a glyph of a raw font of kOutlineSize pixels. None without
    // the face.
    std::optional<Outline> outline(char32_t cp)
    {
        std::lock_guard hold(lock_);
        if (!face_) return std::nullopt;
        if (const auto kept = outlines_.constFind(cp); kept != outlines_.cend()) return *kept;
        QPainterPath path;
        if (const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(cp))) {
            // As Qt's font engine does for a raw font's path: the glyph loaded at one pixel per
            // font unit, its points scaled to the size in 26.6 fixed point, then turned into
            // curves with the conics raised to cubics.
            const FT_Long unitsPerEm = face_->units_per_EM;
            if (FT_Set_Char_Size(face_, unitsPerEm << 6, unitsPerEm << 6, 0, 0) == 0
                && FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP) == 0 && face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_GlyphSlot g = face_->glyph;
                const FT_Fixed scale = FT_MulDiv(FT_Fixed(kOutlineSize) << 6, 1 << 10, unitsPerEm);
                for (FT_Vector* p = g->outline.points; p < g->outline.points + g->outline.n_points; ++p) {
                    p->x = FT_MulFix(p->x, scale);
                    p->y = FT_MulFix(p->y, scale);
                }
                addOutline(g->outline, path);
            }
        }
        return *outlines_.insert(cp, Outline{path, emCentre_});
    }

private:
    OutlineReader()
    {
        fd_ = ::open(kFacePath, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0 || FT_Init_FreeType(&library_) != 0) return;
        stream_.size = static_cast<unsigned long>(st.st_size);
        stream_.descriptor.value = fd_;
        stream_.read = &readAt;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &stream_;
        if (FT_Open_Face(library_, &args, 0, &face_) != 0 || FT_Set_Pixel_Sizes(face_, 0, FT_UInt(kOutlineSize)) != 0) {
            face_ = nullptr;
            return;
        }
        // The em's middle, as a font engine of this size tells its ascent and descent.
        const qreal ascent = qreal(face_->size->metrics.ascender) / 64;
        const qreal descent = -qreal(face_->size->metrics.descender) / 64;
        emCentre_ = QPointF(kOutlineSize / 2, -ascent + (ascent + descent) / 2);
    }

    // FreeType's read of `count` bytes at `offset` (a seek when `count` is 0).
    static unsigned long readAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
    {
        if (count == 0) return offset <= stream->size ? 0 : 1;
        unsigned long done = 0;
        while (done < count) {
            const ssize_t n = ::pread(int(stream->descriptor.value), buffer + done, count - done, off_t(offset + done));
            if (n > 0) done += static_cast<unsigned long>(n);
            else if (n < 0 && errno == EINTR) continue;
            else break;
        }
        return done;
    }

    static void addOutline(const FT_Outline& outline, QPainterPath& path)
    {
        const qreal factor = 1 / 64.;
        auto at = [&](int i) { return QPointF(outline.points[i].x * factor, -outline.points[i].y * factor); };
        int i = 0;
        for (int j = 0; j < outline.n_contours; ++j) {
            const int last = outline.contours[j];
            QPointF start = at(i);
            if (!(outline.tags[i] & 1)) {  // the start is not on the curve
                start = (outline.tags[last] & 1) ? at(last) : (at(last) + start) / 2.0;
                --i;  // the start becomes the first control point below
            }
            path.moveTo(start);
            QPointF c[4];
            c[0] = start;
            int n = 1;
            while (i < last) {
                ++i;
                c[n] = at(i);
                ++n;
                switch (outline.tags[i] & 3) {
                case 2:  // a cubic's control point
                    if (n < 4) continue;
                    c[3] = (c[3] + c[2]) / 2;
                    --i;
                    break;
                case 0:  // a conic's control point
                    if (n < 3) continue;
                    c[3] = (c[1] + c[2]) / 2;
                    c[2] = (2 * c[1] + c[3]) / 3;
                    c[1] = (2 * c[1] + c[0]) / 3;
                    --i;
                    break;
                default:  // on the curve
                    if (n == 2) {
                        path.lineTo(c[1]);
                        c[0] = c[1];
                        n = 1;
                        continue;
                    }
                    if (n == 3) {
                        c[3] = c[2];
                        c[2] = (2 * c[1] + c[3]) / 3;
                        c[1] = (2 * c[1] + c[0]) / 3;
                    }
                    break;
                }
                path.cubicTo(c[1], c[2], c[3]);
                c[0] = c[3];
                n = 1;
            }
            if (n == 1) {
                path.closeSubpath();
            } else {
                c[3] = start;
                if (n == 2) {
                    c[2] = (2 * c[1] + c[3]) / 3;
                    c[1] = (2 * c[1] + c[0]) / 3;
                }
                path.cubicTo(c[1], c[2], c[3]);
            }
            ++i;
        }
    }

    std::mutex lock_;
    int fd_ = -1;
    FT_Library library_ = nullptr;
    FT_StreamRec stream_{};
    FT_Face face_ = nullptr;
    QPointF emCentre_;
    QHash<char32_t, Outline> outlines_;
};
}  // namespace

QStringList names()
{
    QStringList n = table().keys();
    n.sort();
    return n;
}

QString loadedFamily() { return family(); }


QFont font(qreal pixelSize)
{
    QFont f(family().isEmpty() ? QStringLiteral("Material Icons") : family());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void draw(QPainter& painter, const QString& symbolName, const QRectF& rect, const QBrush& brush)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Glyph* g = find(symbolName);
    const std::optional<Outline> outline = g ? OutlineReader::shared().outline(g->codepoint) : std::nullopt;
    if (!outline) {
        // A neutral dot keeps the layout and shows that something belongs here.
        const qreal d = rect.height() * 0.35;
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawEllipse(rect.center(), d / 2, d / 2);
    } else {
        // The glyph as a path, so a gradient fills it and the PDF gets vectors. The em
        // square is centred on the rect (not the ink), so glyphs share one optical frame.
        // The font draws its icons within the middle 20 of 24 units of the em: the em is
        // enlarged so that this live area, the symbol proper, is the size asked for. The
        // outline is taken at a large size and scaled, so no size is rounded to a pixel.
        QPainterPath path = outline->path;
        const QPointF emCentre = outline->emCentre;
        const qreal scale = rect.height() * kEmPerInk / kOutlineSize;
        QTransform place;
        place.translate(rect.center().x(), rect.center().y());
        place.scale(scale, scale);
        place.translate(-emCentre.x(), -emCentre.y());
        path = place.map(path);
        if (g->directional && painter.layoutDirection() == Qt::RightToLeft) {
            QTransform flip;
            flip.translate(rect.center().x(), 0);
            flip.scale(-1, 1);
            flip.translate(-rect.center().x(), 0);
            path = flip.map(path);
        }
        painter.fillPath(path, brush);
    }
    painter.restore();
}

}  // namespace Symbols
