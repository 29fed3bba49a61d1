/*
 * Builds a window from a JSON description named after its instance and keeps its controls in a
 * flat list of nodes, each pointing at its parent by index. Layout multiplies scales down that
 * tree, and a top-level control named Panel1 also takes the window factor: the window's outer size
 * over the 1024 by 720 canvas. Handlers must be bound before build(), which stops the program on
 * any control bound to an unknown one. Activation and resizing recompute the window factor and lay
 * out again only when it has changed. Closing is left to the window set, and painting fills only
 * what child panels leave uncovered.
 */
#include "formwindow.h"

#include "controls.h"
#include "errorreport.h"
#include "logging.h"
#include "looks.h"
#include "windowset.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>

#include <art/artbook.h>
#include <art/signtable.h>

#include <cmath>

namespace qd::palette {

namespace {
// The design canvas that the window factor is measured against: an outer width of 2048 pixels
// gives an x factor of 2.
constexpr double canvasWidth = 1024.0;
constexpr double canvasHeight = 720.0;

// Two factors count as equal when they differ by less than a float's rounding step.
bool sameFactor(double a, double b)
{
    // The tolerance is relative and never below 1e-6: at a = 2.0 two factors within 2e-6 of each
    // other match, so a repeated activation at the same size does not trigger a relayout.
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
}

// Keeps two decimals for the layout report: 12.3456 becomes 12.35.
double rounded2(double v)
{
    return std::round(v * 100.0) / 100.0;
}
} // namespace

FormWindow::FormWindow(const QString &instanceName, QWidget *parent) : QWidget(parent), m_instance(instanceName)
{
    setObjectName(instanceName);
    // Closing this window does not end the application, even when it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The window fills every pixel itself (paintEvent), so the system background beneath would
    // only be painted over.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

FormWindow::~FormWindow()
{
    WindowSet::instance().remove(this);
}

void FormWindow::bind(const QString &handler, Handler fn)
{
    // A later bind under the same name replaces the earlier handler; build() reads the handlers
    // when it connects each button.
    m_handlers.insert(handler, std::move(fn));
}

void FormWindow::build()
{
    m_description = WindowDescription::load(QStringLiteral(":/windows/%1.json").arg(m_instance));
    // Texts of a description are translated in the window's own context (its instance name).
    setWindowTitle(translated(m_description.caption));
    // Windows stand at the screen's top-left corner at their design size until they first go
    // full screen.
    setGeometry(QRect(QPoint(0, 0), m_description.clientSize.toSize()));

    // Controls are created in description order, so a parent must be listed before its children,
    // or the lookup below finds no widget and the program stops.
    for (const ControlSpec &spec : std::as_const(m_description.controls)) {
        if (!spec.handler.isEmpty() && !m_handlers.contains(spec.handler))
            qFatal("window %s: control %s is bound to unknown handler %s", qPrintable(m_instance),
                   qPrintable(spec.name), qPrintable(spec.handler));
        QWidget *parentWidget = this;
        int parentNode = -1;
        if (!spec.parent.isEmpty()) {
            parentWidget = m_controls.value(spec.parent);
            parentNode = m_nodeIndex.value(spec.parent, -1);
            if (!parentWidget)
                qFatal("window %s: control %s has no widget parent %s", qPrintable(m_instance), qPrintable(spec.name),
                       qPrintable(spec.parent));
        }
        // Animations get neither a widget nor a node: they cannot be parents, cannot appear in the
        // tab order and are left out of the layout report.
        if (spec.kind == QLatin1String("animation")) {
            auto *box = qobject_cast<PictureBox *>(parentWidget);
            if (!box)
                qFatal("window %s: animation %s must sit in a picture box", qPrintable(m_instance),
                       qPrintable(spec.name));
            const auto &art = qd::art::ArtBook::instance();
            // The frame strip is drawn at its art's natural size.
            auto *animation = new FrameStripAnimation(art.render(spec.art, art.size(spec.art)), box);
            animation->setObjectName(spec.name);
            animation->setFrameCount(spec.frames);
            animation->setRowCount(spec.rows);
            animation->setDuration(spec.duration);
            m_animations.insert(spec.name, animation);
            continue;
        }
        QWidget *widget = createControl(spec, parentWidget);
        widget->setObjectName(spec.name);
        // A key without a name of its own is known by the sign it sends (set with the button).
        if (!spec.accessibleName.isEmpty())
            widget->setAccessibleName(spec.accessibleName);
        if (!spec.accessibleDescription.isEmpty())
            widget->setAccessibleDescription(spec.accessibleDescription);
        if (!spec.visible)
            widget->hide();
        m_controls.insert(spec.name, widget);
        Node node;
        node.widget = widget;
        node.parent = parentNode;
        node.rect = spec.rect;
        node.scale = spec.scale;
        // The index is the position the node is about to take. Because parents come first, a
        // parent's index is always smaller than its children's, which relayout()'s single pass
        // relies on.
        m_nodeIndex.insert(spec.name, int(m_nodes.size()));
        if (spec.name == QLatin1String("Panel1") && spec.parent.isEmpty())
            m_rootNode = int(m_nodes.size());
        m_nodes.append(node);
    }
    // Animations marked on in the description start only once every control exists.
    for (const ControlSpec &spec : std::as_const(m_description.controls)) {
        // The first loop has already created each of these animations under its name, so the
        // lookup cannot come back empty here.
        if (spec.kind == QLatin1String("animation") && spec.enabled)
            m_animations.value(spec.name)->setEnabled(true);
    }
    QWidget *previous = nullptr;
    // Each named control is chained after the one before it, so the first name starts the tab
    // order.
    for (const QString &name : std::as_const(m_description.tabOrder)) {
        QWidget *next = m_controls.value(name);
        if (!next)
            qFatal("window %s: tab order names unknown control %s", qPrintable(m_instance), qPrintable(name));
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    // Places every control using the window factor as it stands.
    relayout();
}

// Creates the widget for one described control; an unknown kind or unknown art stops the program.
QWidget *FormWindow::createControl(const ControlSpec &spec, QWidget *parent)
{
    const QString &kind = spec.kind;
    if (kind == QLatin1String("panel")) {
        auto *panel = new PanelWidget(spec.look, parent);
        panel->setDesignSize(spec.rect.size());
        return panel;
    }
    if (kind == QLatin1String("picture")) {
        if (!qd::art::ArtBook::instance().contains(spec.art))
            qFatal("window %s: picture %s shows unknown art %s", qPrintable(m_instance), qPrintable(spec.name),
                   qPrintable(spec.art));
        auto *picture = new PictureWidget(spec.art, parent);
        picture->setDesignSize(spec.rect.size());
        return picture;
    }
    if (kind == QLatin1String("picturebox")) {
        auto *box = new PictureBox(parent);
        box->setDesignSize(spec.rect.size());
        if (!spec.art.isEmpty())
            box->setPicture(qd::art::ArtBook::instance().render(spec.art, qd::art::ArtBook::instance().size(spec.art)));
        return box;
    }
    if (kind == QLatin1String("key") || kind == QLatin1String("button") || kind == QLatin1String("checkbox")) {
        QString look = spec.look;
        // Without a look of its own, a key draws as a transparent circle, a check box as a check
        // box and a plain button as a push button.
        if (look.isEmpty())
            look = kind == QLatin1String("key")        ? QStringLiteral("transparentcirclebuttonstyle")
                   : kind == QLatin1String("checkbox") ? QStringLiteral("checkbox")
                                                       : QStringLiteral("pushbutton");
        auto *button = new PaletteButton(look, parent);
        button->setDesignSize(spec.rect.size());
        button->setText(translated(spec.caption));
        button->setBold(spec.bold);
        button->setCornerRadius(spec.radius);
        button->setFontSize(spec.fontSize);
        button->setCheckable(kind == QLatin1String("checkbox"));
        if (spec.focus)
            button->setFocusPolicy(Qt::StrongFocus);
        QString accessible = spec.accessibleName;
        // A key is named by the sign it sends; failing that by its untranslated caption, and
        // failing that by its control name.
        if (accessible.isEmpty())
            accessible = qd::art::SignTable::instance().signName(spec.name);
        button->setAccessibleName(accessible.isEmpty() ? (spec.caption.isEmpty() ? spec.name : spec.caption)
                                                       : accessible);
        if (!spec.handler.isEmpty()) {
            const Handler handler = m_handlers.value(spec.handler);
            // The handler is copied into the connection, so binding a different function under the
            // same name afterwards does not reach this button.
            connect(button, &QAbstractButton::clicked, this, [this, handler, button] {
                qCDebug(lcUi).noquote() << "tap" << m_instance + QLatin1Char('.') + button->objectName();
                // Exceptions end up in the error report rather than unwinding through Qt's event
                // handling.
                runGuarded([&] { handler(button); });
            });
        }
        return button;
    }
    if (kind == QLatin1String("edit")) {
        auto *edit = new QLineEdit(spec.text, parent);
        return edit;
    }
    if (kind == QLatin1String("memo")) {
        auto *memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setPlainText(spec.text);
        return memo;
    }
    if (kind == QLatin1String("label")) {
        // Fixed text is shown as written; only the caption is translated.
        return new QLabel(spec.text.isEmpty() ? translated(spec.caption) : spec.text, parent);
    }
    qFatal("window %s: control %s has unknown kind %s", qPrintable(m_instance), qPrintable(spec.name),
           qPrintable(kind));
}

QString FormWindow::translated(const QString &text) const
{
    // An empty text is returned unchanged, without a lookup.
    if (text.isEmpty())
        return text;
    return QCoreApplication::translate(m_instance.toUtf8().constData(), text.toUtf8().constData());
}

QStringList FormWindow::controlNames() const
{
    QStringList names;
    for (const Node &node : m_nodes)
        names.append(node.widget->objectName());
    return names;
}

QRectF FormWindow::controlRect(const QString &name) const
{
    const int index = m_nodeIndex.value(name, -1);
    // The rectangle in unrounded window pixels; an unknown name, including an animation's, gives a
    // null rectangle.
    return index < 0 ? QRectF() : m_nodes.at(index).absolute;
}

void FormWindow::relayout()
{
    ++m_layoutCount;
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        Node &node = m_nodes[i];
        QPointF origin(0, 0);
        QSizeF parentScale(1, 1);
        QPoint parentPixels(0, 0);
        if (node.parent >= 0) {
            const Node &parent = m_nodes.at(node.parent);
            origin = parent.absolute.topLeft();
            parentScale = parent.contentScale;
            parentPixels = parent.pixels.topLeft();
        }
        // A node's position is measured in its parent's content scale and its size in its own.
        // With a parent at 2 and a node scale of 1.5, rect.x of 10 lands 20 pixels into the
        // parent, and a width of 10 becomes 30.
        QSizeF own = node.scale;
        if (i == m_rootNode)
            own = QSizeF(own.width() * m_rootScale.width(), own.height() * m_rootScale.height());
        node.contentScale = QSizeF(parentScale.width() * own.width(), parentScale.height() * own.height());
        const QPointF topLeft(origin.x() + node.rect.x() * parentScale.width(),
                              origin.y() + node.rect.y() * parentScale.height());
        node.absolute = QRectF(topLeft, QSizeF(node.rect.width() * node.contentScale.width(),
                                               node.rect.height() * node.contentScale.height()));
        // Round the edges, not the size, so neighbours that touch in design units touch on screen.
        const int left = int(std::lround(node.absolute.left()));
        const int top = int(std::lround(node.absolute.top()));
        const int right = int(std::lround(node.absolute.right()));
        const int bottom = int(std::lround(node.absolute.bottom()));
        // Left 10.4 and right 20.6 give pixels 10 to 21, a width of 11. Rounding the width on its
        // own would give 10 and leave a gap.
        node.pixels = QRect(QPoint(left, top), QSize(right - left, bottom - top));
        // Qt geometry is relative to the parent widget, so the parent's rounded origin is
        // subtracted and edges stay where the absolute rounding put them.
        node.widget->setGeometry(node.pixels.translated(-parentPixels));
    }
}

void FormWindow::FormActivate()
{
    // Counts every activation, including the ones resizeEvent() sends here.
    ++m_activationCount;
    if (!isScaled())
        return;
    // A full-screen window has no frame, so its outer size is the area the window system gives
    // it. That area is what Qt reports on every change; the frame it remembers can be stale: a
    // window manager that frames the window before it applies full screen (openbox) drops the
    // frame again without a resize, and frameGeometry() would go on counting the title bar.
    scaleTo(isFullScreen() ? size() : frameGeometry().size());
}

bool FormWindow::scaleTo(const QSize &outer)
{
    // Exact quotients of the integers, each converted once to the nearest 32-bit float.
    const double sx = static_cast<float>(double(outer.width()) / canvasWidth);
    const double sy = static_cast<float>(double(outer.height()) / canvasHeight);
    bool changed = false;
    // Each axis is compared and updated on its own, and one layout pass covers a change in either
    // axis.
    if (!sameFactor(sx, m_rootScale.width())) {
        m_rootScale.setWidth(sx);
        changed = true;
    }
    if (!sameFactor(sy, m_rootScale.height())) {
        m_rootScale.setHeight(sy);
        changed = true;
    }
    if (changed)
        relayout();
    return changed;
}

void FormWindow::prepareFullScreenShow()
{
    // Only before the first show: the window is scaled to its screen's full size, so that pictures
    // can start drawing at the size they will be shown.
    QScreen *target = screen();
    if (!isScaled() || isVisible() || !target)
        return;
    scaleTo(target->geometry().size());
    for (PictureWidget *picture : findChildren<PictureWidget *>())
        picture->prepare();
}

void FormWindow::runGuarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const std::exception &e) {
        reportError(QString::fromUtf8(e.what()));
    }
}

void FormWindow::stopTimers()
{
    // Stops the tick timers but leaves each animation's enabled flag as it is.
    for (FrameStripAnimation *animation : std::as_const(m_animations))
        animation->stop();
}

QJsonObject FormWindow::layoutJson() const
{
    QJsonArray controls;
    for (const Node &node : m_nodes) {
        const QRectF r = node.absolute;
        QJsonObject c;
        c.insert(QStringLiteral("name"), node.widget->objectName());
        c.insert(QStringLiteral("rect"),
                 QJsonArray{rounded2(r.x()), rounded2(r.y()), rounded2(r.width()), rounded2(r.height())});
        // isHidden() reports only controls hidden explicitly, so before the window is shown its
        // controls still count as visible.
        c.insert(QStringLiteral("visible"), !node.widget->isHidden());
        if (node.parent >= 0)
            c.insert(QStringLiteral("parent"), m_nodes.at(node.parent).widget->objectName());
        controls.append(c);
    }
    QJsonObject window;
    window.insert(QStringLiteral("name"), m_instance);
    // The caption is reported untranslated, as the description gives it.
    window.insert(QStringLiteral("caption"), m_description.caption);
    window.insert(QStringLiteral("controls"), controls);
    return window;
}

bool FormWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        // The window set learns of the activation before the window factor is recomputed.
        WindowSet::instance().noteActivated(this);
        FormActivate();
    }
    return QWidget::event(event);
}

void FormWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isScaled())
        FormActivate();
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // The window set decides what a close means; the window system never closes a
    // window behind its back.
    event->ignore();
    WindowSet::instance().closeRequested(this);
}

void FormWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The window paints opaquely, so it must fill every pixel except those that child panels cover
    // opaquely in this same pass.
    const QRegion covered = PanelWidget::coveredByChildPanels(this);
    if (!covered.isEmpty())
        p.setClipRegion(QRegion(rect()) - covered);
    p.fillRect(rect(), LookSet::instance().color(QStringLiteral("window"), QStringLiteral("fill")));
}

} // namespace qd::palette
