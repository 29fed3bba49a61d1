#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>

namespace qd::palette {

// Repaints take shortcuts: pictures are laid on the one colour beneath them, what a shown child
// panel or such a picture covers is not filled under it, and from two and a half pixels a design
// unit (4K screens) drawn looks keep their face as an image and callout panels their rim. They draw
// what drawing everything afresh draws, to within one level of 255 where a kept layer's partly
// covered edge is blended; switched off, everything is drawn afresh, which tests compare against.
void setRepaintShortcuts(bool on);

// Every drawn control paints in its own design units: the widget's pixel size divided
// by its design size gives the scale, so nested, non-uniform scales need no bookkeeping
// in the painting code.
class DesignSized
{
public:
    virtual ~DesignSized() = default;
    void setDesignSize(const QSizeF &size) { m_designSize = size; }
    QSizeF designSize() const { return m_designSize; }

protected:
    // Maps design units onto the widget's pixels.
    void applyDesignTransform(QPainter &painter, const QWidget *self) const;
    // Pixels a design unit along x and y, as the design transform draws them.
    QSizeF unitScale(const QWidget *self) const;
    // Whether a control drawn this large keeps its unchanging layers as images.
    bool keepsLayers(const QWidget *self) const;

private:
    QSizeF m_designSize{1, 1};
};

// A panel: the callout look (grey body under a pointer) or the plain look.
class PanelWidget : public QWidget, public DesignSized
{
    Q_OBJECT
public:
    PanelWidget(const QString &look, QWidget *parent);
    QString look() const { return m_look; }
    QColor fillColor() const;
    // The part of the panel, in its own pixels, that its drawing covers with an opaque fill
    // whatever lies beneath; empty where there is none.
    QRect opaqueInterior() const;
    // Whether every pixel of area, in the panel's own, shows nothing but its fill colour: no
    // outline, no edge blended with what lies beneath.
    bool showsPlainFill(const QRect &area) const;
    // What w's shown panel children cover opaquely, in w's pixels: w need not draw there, as
    // they paint over it in the same pass. Drawing less at 4K, not drawing differently.
    static QRegion coveredByChildPanels(const QWidget *w);

    // How often the callout's rim has been drawn: once per size, however often it repaints.
    int rimDrawCount() const { return m_rimDraws; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // The callout look's pointer and corners, in design units.
    struct CalloutLook
    {
        double pointerWidth, pointerLength, radius;
    };
    CalloutLook calloutLook() const;
    void drawCallout(QPainter &p);
    void buildRim();

    QString m_look;
    // The callout's outline in design units, built once: a repaint of a key's hover disc
    // repaints the panel beneath it, which should not rebuild the path each time.
    QPainterPath m_callout;
    // The callout's rim around its one-colour body, in thin pieces at the panel's size: the
    // outline along the edges, the rounded corners and the pointer. A thin frame's worth of
    // memory, where a picture of the whole panel would cost a window's worth on a 4K screen.
    struct Rim
    {
        QSize size;
        QRegion interior; // the body's one colour, filled plainly
        QList<std::pair<QPoint, QImage>> pieces;
    };
    Rim m_rim;
    int m_rimDraws = 0;
};

// A picture stretched to its rectangle, x and y independently. Drawn from vectors at
// the size it is shown and cached until the size changes, so it stays sharp on any screen.
// Drawing the pictures is most of a window's first paint: the first picture of a window to
// paint at a new size sets the other shown pictures of its window drawing on the thread pool,
// and each picture's paint takes its drawing over if no thread has started it yet.
class PictureWidget : public QWidget, public DesignSized
{
    Q_OBJECT
public:
    PictureWidget(const QString &art, QWidget *parent);
    ~PictureWidget() override;
    QString art() const { return m_art; }
    int renderCount() const { return m_renderCount; }
    // The one colour the picture lies on, where its panel's interior is all that is beneath
    // it; the picture is then drawn laid on it, opaque. Invalid elsewhere.
    QColor backdrop() const;
    // Starts drawing the picture at its present size on the thread pool, if it is shown with its
    // window and not drawn at that size yet; its paint then takes the drawing over.
    void prepare();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Render;
    QSize pixelSize() const;
    std::shared_ptr<Render> newRender(const QSize &pixels, const QColor &backdrop) const;
    bool needsRender(const QSize &pixels, const QColor &backdrop) const;
    void startRender(const QSize &pixels, const QColor &backdrop);

    QString m_art;
    QPixmap m_cache;
    QColor m_cacheBackdrop;
    std::shared_ptr<Render> m_render;
    int m_renderCount = 0;
};

// Keys, push buttons and check boxes: one button class that draws itself in the look
// it is given. A tap is a press and a release anywhere in its rectangle.
class PaletteButton : public QAbstractButton, public DesignSized
{
    Q_OBJECT
public:
    PaletteButton(const QString &look, QWidget *parent);

    QString look() const { return m_look; }
    void setBold(bool bold);
    void setCornerRadius(double radius);
    void setFontSize(double size);
    // 0 when the pointer is away, 1 when the hover fade has finished.
    double hoverProgress() const { return m_hover; }
    // How often the face of a drawn look (push button, segmented key, check box, arrow) has been
    // drawn: once per size, state and text, however often the window repaints.
    int faceDrawCount() const { return m_faceDraws; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    bool drawsPressedState() const;
    void fadeOut();
    void paintFace(QPainter &p);
    void paintTransparentCircle(QPainter &p);
    void paintPushButton(QPainter &p, const QSizeF &size);
    void paintSegmented(QPainter &p, const QSizeF &size);
    void paintCheckBox(QPainter &p, const QSizeF &size);
    void paintArrow(QPainter &p, const QSizeF &size);

    QString m_look;
    bool m_bold = false;
    double m_radius = -1;
    double m_fontSize = 0;
    double m_hover = 0;
    bool m_tapping = false;
    QVariantAnimation *m_fade = nullptr;

    // The drawn looks keep their face as an image: at 4K a face's gradient and large text cost
    // far more to draw than to copy, and a window repaint passes every one of them.
    struct FaceState
    {
        QSize pixels;
        bool down = false;
        bool checked = false;
        QString text;
        bool operator==(const FaceState &) const = default;
    };
    QImage m_face;
    FaceState m_faceState;
    int m_faceDraws = 0;
};

// A white, thin-framed box that shows one picture fitted inside, proportions kept.
// It takes no taps: a tap on it belongs to whatever lies beneath.
class PictureBox : public QWidget, public DesignSized
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent);
    void setPicture(const QImage &image);
    QImage picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_picture;
};

// Plays a strip of frames into a picture box. Switching it on starts a run that draws
// the first frame at once; switching it to the value it already has does nothing at all.
class FrameStripAnimation : public QObject
{
    Q_OBJECT
public:
    FrameStripAnimation(const QImage &strip, PictureBox *target);

    void setFrameCount(int count) { m_frameCount = qMax(1, count); }
    void setRowCount(int rows) { m_rowCount = rows; }
    void setDuration(double seconds) { m_duration = seconds; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isRunning() const { return m_tick.isActive(); }
    // How many frames this animation has drawn into its target: a switch that changes
    // nothing must leave it alone.
    int drawCount() const { return m_drawCount; }
    void stop() { m_tick.stop(); }

private:
    void onTick();
    void drawFrame(int index);

    QImage m_strip;
    PictureBox *m_target;
    int m_frameCount = 1;
    int m_rowCount = 1;
    double m_duration = 0.2;
    bool m_enabled = false;
    int m_drawCount = 0;
    int m_lastIndex = -1;
    QTimer m_tick;
    QElapsedTimer m_clock;
};

} // namespace qd::palette
