#pragma once

#include "ui/FrameClock.h"
#include "ui/Theme.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

class ServerPictures;

// The "Live" badge: a green dot that fades between full and 0.35 opacity (0.9 s each way,
// easing in and out) while the badge is on screen; with motion reduced it stays full. It
// steps on the frame clock, in the same ticks as the page's rings and bars.
class LivePulse : public QWidget, public FrameClock::Client {
    Q_OBJECT
public:
    static constexpr int kHalfPeriodMs = 900;
    static constexpr double kLowOpacity = 0.35;
    // The dot's opacity moves in steps of this share of its range (invisible at its size): each
    // step is one picture of the dot, painted once.
    static constexpr int kLevels = 64;
    explicit LivePulse(QWidget* parent = nullptr);
    ~LivePulse() override;
    // The dot's opacity now.
    double dotOpacity() const { return opacity_; }
    bool isPulsing() const { return pulsing_; }
    // The opacity `ms` after the pulse started.
    static double opacityAt(qint64 ms);
    // Whether the last step of the dot was copied on the display server rather than repainted.
    bool lastStepOnServer() const { return lastStepOnServer_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    std::optional<qint64> advance(qint64 now) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void restart();
    void stop();
    // The next moment after `now` at which the dot differs visibly from what is shown.
    qint64 nextStep(qint64 now) const;
    QRectF dotRect() const;
    class Dot;
    void placeDot();
    // The dot's square at `level`, as the dot paints it, at the window's pixel ratio.
    QImage dotPicture(int level, qreal ratio);
    // Shows the dot's new level by copying its picture on the X server; false where that
    // cannot show the same as a repaint (not on X11, clipped, covered, under an effect).
    bool showOnServer();
    static int levelOf(double opacity);
    static double opacityOfLevel(int level);
    struct Colours {
        Theme::Appearance appearance;
        QColor window;
        QColor sunken;
        QColor dot;
        QColor underDot;  // the pill's colour where it covers the window
    };
    const Colours& colours();
    std::optional<Colours> colours_;
    bool pulsing_ = false;
    qint64 started_ = 0;  // on the frame clock
    double opacity_ = 1.0;
    Dot* dot_;
    // The dot's pictures on the server, for one look of it (colours, place, pixel ratio, window).
    struct Look {
        QRgb under = 0;
        QRgb dot = 0;
        QRectF dotInSquare;
        QSize square;
        qreal ratio = 0;
        quint32 window = 0;
        bool operator==(const Look&) const = default;
    };
    std::unique_ptr<ServerPictures> pictures_;
    Look picturesLook_;
    quint32 withoutPictures_ = 0;
    // The window the pictures are copied into: an exposure of it puts back what Qt painted
    // last, which the copy then covers again.
    QPointer<QWindow> exposed_;
    bool lastStepOnServer_ = false;
};
