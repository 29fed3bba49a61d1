// The application shell: start-up state, Show and Close, scaling, shut-down order, the
// default error report and the connection indicator. Runs once per screen size.

#include <guiharness.h>

#include <QD_client.h>
#include <Unit1.h>
#include <diafora.h>
#include <martyries.h>
#include <taktopoihsi.h>

#include <palette/controls.h>
#include <palette/errorreport.h>
#include <palette/windowset.h>

#include <link/discoverylistener.h>

#include <art/artbook.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <link/linkcontroller.h>

using namespace qd::test::running;

#include <algorithm>
#include <csignal>
#include <cstdlib>

using qd::palette::FormWindow;
using qd::palette::WindowSet;
using qd::test::MessageCapture;

namespace {
// The factors the scaling rule must produce: exact quotients, nearest 32-bit float.
QSizeF expectedScale(QSize screen)
{
    // The quotient is taken in double, rounded to the nearest float and widened back, so the
    // factors match a float-based scaling rule bit for bit. For a 1366 x 768 screen the width
    // gives 1366 / 1024 = 1.333984375, exact in float, and the height gives 768 / 720 = 1.0666…,
    // which becomes the float 1.0666667f.
    return QSizeF(float(screen.width() / 1024.0), float(screen.height() / 720.0));
}

// The largest difference of one colour channel between two pictures of one size, and where the
// pixels that differ by more than `allowed` lie.
int largestDifference(const QImage &a, const QImage &b, int allowed, QRect *where)
{
    // Both pictures are converted to ARGB32 so that every scan line can be read as QRgb values,
    // whatever formats grab() returned. The caller checks that the sizes match first, because only
    // the first picture's size bounds the loops.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    // Every pixel is visited: the result is the single largest channel difference, not a sum or an
    // average.
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Alpha counts like the colour channels, so a pixel that is more or less opaque than
            // the fresh drawing counts as a difference.
            const int d =
                std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                          std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            largest = std::max(largest, d);
            // Each pixel over the allowance is joined into the bounding rectangle. If none is over
            // it, `where` stays an empty rectangle, and the failure text shows 0,0 0x0.
            if (d > allowed)
                *where |= QRect(col, row, 1, 1);
        }
    }
    // With an allowance of 2, a blended edge that differs by 2 in one channel passes, while a 3
    // anywhere fails the caller's check.
    return largest;
}

// A window as the repaint shortcuts draw it, twice (the second time from what the first kept),
// against the same window drawn afresh: the same to within the rounding of a blended edge.
#define QD_VERIFY_DRAWN_AS_AFRESH(window, what)                                                                        \
    do {                                                                                                               \
        qd::palette::setRepaintShortcuts(true);                                                                        \
        const QImage first_ = (window)->grab().toImage();                                                              \
        const QImage kept_ = (window)->grab().toImage();                                                               \
        qd::palette::setRepaintShortcuts(false);                                                                       \
        const QImage afresh_ = (window)->grab().toImage();                                                             \
        qd::palette::setRepaintShortcuts(true);                                                                        \
        QCOMPARE(first_.size(), afresh_.size());                                                                       \
        QVERIFY2(first_ == kept_, qPrintable(QString(what) + QStringLiteral(": a second repaint differs")));           \
        QRect at_;                                                                                                     \
        const int d_ = largestDifference(first_, afresh_, 2, &at_);                                                    \
        QVERIFY2(d_ <= 2,                                                                                              \
                 qPrintable(QString(what) + QStringLiteral(": differs from a fresh drawing by %1 within %2,%3 %4x%5")  \
                                                .arg(d_)                                                               \
                                                .arg(at_.x())                                                          \
                                                .arg(at_.y())                                                          \
                                                .arg(at_.width())                                                      \
                                                .arg(at_.height())));                                                  \
    } while (false)

// The factors are exact float values: compare them exactly, not fuzzily.
#define QD_COMPARE_SCALE(actual, expected)                                                                             \
    do {                                                                                                               \
        const QSizeF a_ = (actual), e_ = (expected);                                                                   \
        QVERIFY2(a_.width() == e_.width() && a_.height() == e_.height(),                                               \
                 qPrintable(QStringLiteral("scale %1 x %2, expected %3 x %4")                                          \
                                .arg(a_.width(), 0, 'g', 17)                                                           \
                                .arg(a_.height(), 0, 'g', 17)                                                          \
                                .arg(e_.width(), 0, 'g', 17)                                                           \
                                .arg(e_.height(), 0, 'g', 17)));                                                       \
    } while (false)
} // namespace

// Each test starts from a freshly built program and ends by destroying it, so shown windows,
// factors and counters never carry over from one test to the next.
class ShellTest : public QObject
{
    Q_OBJECT

private slots:
    // The program comes from the test harness. A test does not run unless the main window is
    // already the active window after start-up.
    void init()
    {
        m_program = qd::test::startProgram();
        QVERIFY(MainClient()->isActiveWindow());
    }
    // Resetting runs the program's destructor: every window's timers and the link's timers stop
    // first, and then the windows and the link are destroyed in their fixed order.
    void cleanup() { m_program.reset(); }

    // Checks the state right after start-up, before any input: which windows exist, which are
    // shown, and the main window's factors.
    void startsWithOnlyTheMainWindowShownFullScreen()
    {
        const auto &windows = WindowSet::instance().windows();
        // The window set lists windows in the order the program creates them: main, settings,
        // signatures, miscellaneous, arrange.
        QCOMPARE(windows.size(), 5);
        const QStringList order{QStringLiteral("MainClient"), QStringLiteral("clientForm"),
                                QStringLiteral("FormMartyries"), QStringLiteral("FormDiafora"),
                                QStringLiteral("moveform")};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(windows[i]->instanceName(), order[i]);
        QVERIFY(MainClient()->isVisible());
        QVERIFY(MainClient()->isFullScreen());
        // A frame equal to the screen's geometry means the full-screen main window has no border
        // left over.
        QCOMPARE(MainClient()->frameGeometry(), MainClient()->screen()->geometry());
        QVERIFY(!clientForm()->isVisible());
        QVERIFY(!FormMartyries()->isVisible());
        QVERIFY(!FormDiafora()->isVisible());
        QVERIFY(!moveform()->isVisible());
        // prepareFullScreenShow already laid the main window out for the screen, so the factors
        // found by the later show must be exactly the screen's quotients.
        QD_COMPARE_SCALE(MainClient()->rootScale(), expectedScale(qd::test::screenSize()));
        QCOMPARE(MainClient()->windowTitle(), QStringLiteral("QD Client V 2.0"));
    }

    void canvasCoversTheScreen()
    {
        // Panel1 is the root panel. Its rectangle is taken before rounding, so it is compared to
        // within 0.01 and not exactly: a float factor times the design size can land a hair off a
        // whole pixel.
        const QRectF root = MainClient()->controlRect(QStringLiteral("Panel1"));
        const QSize screen = qd::test::screenSize();
        QVERIFY(qAbs(root.width() - screen.width()) < 0.01);
        QVERIFY(qAbs(root.height() - screen.height()) < 0.01);
        // A key's tap area is its scaled rectangle, nested scales multiplied.
        const QRectF c3 = MainClient()->controlRect(QStringLiteral("c3"));
        const QSizeF s = expectedScale(screen);
        // QCOMPARE compares doubles fuzzily. At a 1024 x 720 screen the factors are 1, so the
        // expected left is 56 × 1.65 = 92.4, the top is 410 + 24 × 1.65 = 449.6, and the width is
        // 41 × 1.65 = 67.65.
        QCOMPARE(c3.left(), (0 + 56 * 1.65) * s.width());
        QCOMPARE(c3.top(), (410 + 24 * 1.65) * s.height());
        QCOMPARE(c3.width(), 41 * 1.65 * s.width());
    }

    // Each expected factor is written as the float the rule must yield. 1.0666667f stands for 768
    // / 720, which has no exact binary value, while 1.875, 1.5, 3.75, 3.0 and 1.333984375 are
    // exact.
    void scalingFactors_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::newRow("1024x720") << QSize(1024, 720) << 1.0 << 1.0;
        QTest::newRow("1024x768") << QSize(1024, 768) << 1.0 << double(1.0666667f);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 1.875 << 1.5;
        QTest::newRow("1366x768") << QSize(1366, 768) << 1.333984375 << double(1.0666667f);
        QTest::newRow("3840x2160") << QSize(3840, 2160) << 3.75 << 3.0;
    }
    void scalingFactors()
    {
        QFETCH(QSize, outer);
        QFETCH(double, sx);
        QFETCH(double, sy);
        // A window that is not full screen is scaled by its outer size all the same.
        FormDiafora()->resize(outer);
        FormDiafora()->FormActivate();
        QD_COMPARE_SCALE(FormDiafora()->rootScale(), QSizeF(sx, sy));
        // A second activation at the same outer size yields the same factors, so layoutCount must
        // not move; any extra relayout would show up here.
        const int layouts = FormDiafora()->layoutCount();
        FormDiafora()->FormActivate();
        QCOMPARE(FormDiafora()->layoutCount(), layouts);
    }

    void showOnAShownWindowMakesNoSecondWindow()
    {
        // Counting top-level widgets catches a show that creates a window instead of raising the
        // one that exists.
        const int topLevels = QApplication::topLevelWidgets().size();
        const int activations = MainClient()->activationCount();
        WindowSet::instance().show(MainClient());
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
        // Showing a window that is already shown and active must not activate it again.
        QCOMPARE(MainClient()->activationCount(), activations);

        WindowSet::instance().show(clientForm());
        // QTRY_VERIFY waits in the event loop, because activation arrives from the window system
        // after show() returns.
        QTRY_VERIFY(clientForm()->isActiveWindow());
        const int settingsActivations = clientForm()->activationCount();
        WindowSet::instance().show(clientForm());
        // The second show of an active settings window must also leave its activation count alone
        // and its full-screen state unchanged.
        QCOMPARE(clientForm()->activationCount(), settingsActivations);
        QVERIFY(clientForm()->isFullScreen());
    }

    // Each row pairs a key on the main window with the instance name of the window that key shows.
    void navigationAndBackButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("settings") << "rythmiseisshow"
                                  << "clientForm";
        QTest::newRow("modal signatures") << "martyriesshow"
                                          << "FormMartyries";
        QTest::newRow("miscellaneous") << "diaforashow"
                                       << "FormDiafora";
    }
    void navigationAndBackButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        // The window is found by instance name rather than through an accessor, so that one body
        // serves every row.
        FormWindow *side = nullptr;
        for (FormWindow *w : WindowSet::instance().windows())
            if (w->instanceName() == window)
                side = w;
        QVERIFY(side);
        // Taps the middle of the key's rectangle as laid out at this screen's factors.
        qd::test::tapCentre(MainClient(), MainClient()->controlRect(button));
        QTRY_VERIFY(side->isActiveWindow());
        QVERIFY(side->isFullScreen());
        QCOMPARE(side->frameGeometry(), side->screen()->geometry());

        const int mainActivations = MainClient()->activationCount();
        // Button1 is the side window's back key. Hiding must also clear full screen, and the main
        // window must be active again with a higher activation count.
        qd::test::tapCentre(side, side->controlRect(QStringLiteral("Button1")));
        QVERIFY(!side->isVisible());
        QVERIFY(!side->isFullScreen());
        QTRY_VERIFY(MainClient()->isActiveWindow());
        QVERIFY(MainClient()->activationCount() > mainActivations);
        // The window set's own record of the active window must agree with the window system's.
        QCOMPARE(WindowSet::instance().activeWindow(), MainClient());
    }

    void closingASideWindowRescalesTheMainWindow()
    {
        WindowSet::instance().show(FormMartyries());
        QTRY_VERIFY(FormMartyries()->isActiveWindow());
        // Pretend the main window was laid out for another screen while it was covered:
        // coming back to the front must run its scaling rule again.
        MainClient()->resize(640, 480);
        MainClient()->FormActivate();
        QVERIFY(MainClient()->rootScale() != expectedScale(qd::test::screenSize()) ||
                qd::test::screenSize() == QSize(640, 480));
        // The geometry goes back to the screen's without an activation, so the factors stay wrong
        // until the main window comes to the front again.
        MainClient()->setGeometry(MainClient()->screen()->geometry());
        const int activations = MainClient()->activationCount();
        // Closing the signatures window brings the main window back. Its activation must run the
        // rule for the restored size and give the exact screen factors.
        qd::test::tapCentre(FormMartyries(), FormMartyries()->controlRect(QStringLiteral("Button1")));
        QVERIFY(MainClient()->activationCount() > activations);
        QD_COMPARE_SCALE(MainClient()->rootScale(), expectedScale(qd::test::screenSize()));
        QTRY_VERIFY(MainClient()->isActiveWindow());
    }

    void hiddenWindowsKeepTheirContents()
    {
        WindowSet::instance().show(clientForm());
        // Edit3 and Memo1 are filled in while shown. Close only hides the settings window, so both
        // must still hold their text when it is shown again.
        clientForm()->Edit3->setText(QStringLiteral("6123"));
        clientForm()->Memo1->appendPlainText(QStringLiteral("a line"));
        WindowSet::instance().close(clientForm());
        WindowSet::instance().show(clientForm());
        QCOMPARE(clientForm()->Edit3->text(), QStringLiteral("6123"));
        QVERIFY(clientForm()->Memo1->toPlainText().contains(QStringLiteral("a line")));
    }

    void closeRequestOfTheMainWindowQuitsAfterStoppingTimers()
    {
        // The arrange window is shown first so that shutting down happens with a side window still
        // up.
        WindowSet::instance().show(moveform());
        QVERIFY(controller()->discoveryRunning());
        MessageCapture messages;
        // runUntilQuit runs the lambda and then the event loop until it ends, and returns the exit
        // status. The checks inside the lambda see the state right after the close request, before
        // the loop turns again.
        const int status = qd::test::runUntilQuit([] {
            // As the task bar would: a close request from the window system.
            MainClient()->close();
            QVERIFY(WindowSet::instance().quitRequested());
            // A close request stops discovery at once, while the main window itself stays visible
            // until the quit completes.
            QVERIFY(!controller()->discoveryRunning());
            QVERIFY(MainClient()->isVisible());
        });
        QCOMPARE(status, 0);
        // The arrange window is destroyed, never closed, so nothing is sent or shown.
        QCOMPARE(messages.count(), 0);
    }

    // Every way of asking the program to end ends its event loop with status 0. No peer is
    // connected here, so a "move_client" sent on the way out would show the side send's failure.
    void quitRequestsEndTheEventLoop_data()
    {
        // The rows cover five ways of ending, each with and without the arrange window shown, ten
        // rows in all.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("arrangeShown");
        for (const bool arrange : {false, true}) {
            const char *suffix = arrange ? ", arrange window shown" : "";
            for (const char *how : {"off", "off twice", "window system", "SIGTERM", "SIGINT"})
                QTest::addRow("%s%s", how, suffix) << QString::fromLatin1(how) << arrange;
        }
    }
    void quitRequestsEndTheEventLoop()
    {
        QFETCH(QString, how);
        QFETCH(bool, arrangeShown);
        // Installs the watcher for termination requests. Its static QPointer stops a second
        // notifier from being made for the same program run.
        qd::windows::closeMainWindowOnTerminationRequest();
        if (arrangeShown)
            WindowSet::instance().show(moveform());
        MessageCapture messages;
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        // The off key's rectangle is read before the loop starts; the lambda captures it and `how`
        // by value.
        const QRectF off = MainClient()->controlRect(QStringLiteral("off"));
        const int status = qd::test::runUntilQuit([how, off] {
            if (how == QLatin1String("off")) {
                qd::test::tapCentre(MainClient(), off);
            } else if (how == QLatin1String("off twice")) {
                qd::test::tapCentre(MainClient(), off);
                // Two taps on off must still end the loop only once, as the aboutToQuit count of 1
                // shows.
                qd::test::tapCentre(MainClient(), off);
            } else if (how == QLatin1String("window system")) {
                MainClient()->close();
            } else {
                // The signal is raised in this process. Through the watcher it reaches the main
                // window as a close, the same path a window-system close takes.
                std::raise(how == QLatin1String("SIGTERM") ? SIGTERM : SIGINT);
            }
        });
        QCOMPARE(status, 0);
        // aboutToQuit is emitted exactly once on every path, with discovery stopped by then.
        QCOMPARE(quitting.count(), 1);
        QVERIFY(!controller()->discoveryRunning());
        // An empty message list shows that no failed "move_client" send was reported.
        QCOMPARE(messages.texts(), QStringList{});
        // The arrange window keeps its visibility: it is not closed on the way out, which is why
        // nothing is sent.
        QCOMPARE(moveform()->isVisible(), arrangeShown);
    }

    void windowsAreDestroyedInReverseOrder()
    {
        // `destroyed` is captured by reference. That is valid here because every window is
        // destroyed inside m_program.reset(), before this function returns.
        QStringList destroyed;
        for (FormWindow *w : WindowSet::instance().windows()) {
            const QString name = w->instanceName();
            connect(w, &QObject::destroyed, this, [&destroyed, name] { destroyed.append(name); });
        }
        // Ending the program early leaves cleanup() with nothing to reset.
        m_program.reset();
        QCOMPARE(destroyed, (QStringList{QStringLiteral("moveform"), QStringLiteral("FormDiafora"),
                                         QStringLiteral("FormMartyries"), QStringLiteral("clientForm"),
                                         QStringLiteral("MainClient")}));
        // Destroyed windows must also leave the window set's list, or a later program would find
        // dangling entries.
        QVERIFY(WindowSet::instance().windows().isEmpty());
    }

    // The default report adds a full stop after a letter (Latin or Greek), a digit or a slash. It
    // leaves text ending in a full stop, an exclamation mark or a comma as it is, and leaves empty
    // text empty.
    void errorReportPunctuation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ends in a letter") << "'x' is not a valid integer value"
                                          << "'x' is not a valid integer value.";
        QTest::newRow("ends in a full stop") << "Socket Error # 111\nConnection refused."
                                             << "Socket Error # 111\nConnection refused.";
        QTest::newRow("ends in !") << "Πρόβλημα!"
                                   << "Πρόβλημα!";
        QTest::newRow("ends in a digit") << "Socket Error # 111"
                                         << "Socket Error # 111.";
        QTest::newRow("ends in a comma") << "a,"
                                         << "a,";
        QTest::newRow("ends in a slash") << "a/"
                                         << "a/.";
        QTest::newRow("ends in a Greek letter") << "Σφάλμα"
                                                << "Σφάλμα.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorReportPunctuation()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        MessageCapture messages;
        // runGuarded catches the exception and passes its text to the default report. The report
        // must show exactly one message, punctuated as in the row.
        FormWindow::runGuarded([&] { throw std::runtime_error(text.toStdString()); });
        QCOMPARE(messages.texts(), QStringList{shown});
    }

    void failureSkipsTheRestOfTheHandler()
    {
        MessageCapture messages;
        bool reached = false;
        // The assignment after the throw stands for the handler's remaining steps. It must never
        // run, and exactly one failure must be reported.
        FormWindow::runGuarded([&] {
            throw std::runtime_error("boom");
            reached = true;
        });
        QVERIFY(!reached);
        QCOMPARE(messages.count(), 1);
    }

    void indicatorStartsSearching()
    {
        // At start-up no peer is connected: the indicator shows the searching animation, whose
        // picture is 128 x 128.
        QVERIFY(!MainClient()->indicatorConnected());
        QVERIFY(MainClient()->searchingAnimation()->isEnabled());
        auto *box = MainClient()->control<qd::palette::PictureBox>(QStringLiteral("ImageControl1"));
        QVERIFY(box);
        QCOMPARE(box->picture().size(), QSize(128, 128));
    }

    void indicatorTransitions()
    {
        auto *box = MainClient()->control<qd::palette::PictureBox>(QStringLiteral("ImageControl1"));
        auto *searching = MainClient()->searchingAnimation();
        auto *connected = MainClient()->connectedAnimation();
        // Switching to connected swaps in the 64 x 64 picture. The wait lets the connected
        // animation finish before the draw counts are taken.
        MainClient()->switchToConnected();
        QCOMPARE(box->picture().size(), QSize(64, 64));
        QTRY_VERIFY(!connected->isRunning());
        const int drawn = connected->drawCount() + searching->drawCount();
        // A switch to the state it is already in changes nothing and draws nothing.
        MainClient()->switchToConnected();
        QCOMPARE(connected->drawCount() + searching->drawCount(), drawn);
        QVERIFY(!searching->isEnabled());
        // Switching back must restore the 128 x 128 picture, enable searching and disable
        // connected, and again a repeated switch must draw nothing.
        MainClient()->switchToSearching();
        QCOMPARE(box->picture().size(), QSize(128, 128));
        QVERIFY(searching->isEnabled() && !connected->isEnabled());
        QTRY_VERIFY(!searching->isRunning());
        const int again = connected->drawCount() + searching->drawCount();
        MainClient()->switchToSearching();
        QCOMPARE(connected->drawCount() + searching->drawCount(), again);
    }

    void indicatorTapRestartsDiscoveryOnly()
    {
        // Timer1 is stopped before the tap, so the link state seen afterwards comes from the tap
        // alone.
        controller()->Timer1()->stop();
        const QImage before =
            MainClient()->control<qd::palette::PictureBox>(QStringLiteral("ImageControl1"))->picture();
        // Tapping con_SpeedButton must restart discovery only: IdUDPServer1 stays inactive and the
        // indicator picture stays as it was.
        qd::test::tapCentre(MainClient(), MainClient()->controlRect(QStringLiteral("con_SpeedButton")));
        QVERIFY(controller()->discoveryRunning());
        QVERIFY(!controller()->IdUDPServer1()->isActive());
        QCOMPARE(MainClient()->control<qd::palette::PictureBox>(QStringLiteral("ImageControl1"))->picture(), before);
    }

    void hoverGreysAKeyAndSendsNothing()
    {
        auto *key = MainClient()->control<qd::palette::PaletteButton>(QStringLiteral("a15"));
        QVERIFY(key);
        const QPoint centre = MainClient()->controlRect(QStringLiteral("a15")).center().toPoint();
        // The colour at the key's centre is sampled before the pointer arrives, to compare against
        // once the grey disc is drawn.
        const QRgb clear = MainClient()->grab().toImage().pixel(centre);
        qd::test::hoverAt(MainClient(), MainClient()->controlRect(QStringLiteral("a15")).center());
        // QTRY_COMPARE waits while the hover fades in to its full value of 1.0.
        QTRY_COMPARE(key->hoverProgress(), 1.0);
        // The grey disc is drawn over the sign.
        QVERIFY(MainClient()->grab().toImage().pixel(centre) != clear);
        // Moves the pointer near the window's bottom-left corner, off the key, so the hover fades
        // back to 0.
        qd::test::hoverAt(MainClient(), QPointF(1, MainClient()->height() - 2));
        QTRY_COMPARE(key->hoverProgress(), 0.0);
    }

    void picturesDrawOncePerSizeAndOnlyWhenShown()
    {
        // Each shown picture is drawn once at its size, by a pool thread or by its own paint,
        // exactly as the book draws it; hidden pages and hidden windows draw nothing.
        MainClient()->repaint();
        const auto pictures = MainClient()->findChildren<qd::palette::PictureWidget *>();
        QVERIFY(pictures.size() > 10);
        int shown = 0, onBackdrop = 0;
        for (auto *picture : pictures) {
            QCOMPARE(picture->renderCount(), picture->isVisible() ? 1 : 0);
            if (!picture->isVisible())
                continue;
            ++shown;
            // The reference is the art book's own rendering at the widget's size, laid over the
            // backdrop colour when the picture has one.
            QImage drawn = qd::art::ArtBook::instance().render(picture->art(), picture->size());
            // A picture on a one-colour backdrop is drawn laid on it.
            const QColor backdrop = picture->backdrop();
            if (backdrop.isValid()) {
                ++onBackdrop;
                QImage laid(drawn.size(), QImage::Format_ARGB32_Premultiplied);
                laid.fill(backdrop);
                QPainter(&laid).drawImage(QPoint(0, 0), drawn);
                drawn = laid;
            }
            // The widget is rendered into a transparent image of its own size so that the
            // comparison with the reference is exact, pixel for pixel.
            QImage painted(picture->size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            picture->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
            QVERIFY2(painted == drawn, qPrintable(picture->objectName()));
        }
        // At least one picture must be hidden and more than five shown, so both the drawn and the
        // not-drawn cases are tested; onBackdrop > 0 makes sure the backdrop path runs too.
        QVERIFY(shown > 5 && shown < pictures.size());
        QVERIFY(onBackdrop > 0);
        // A second repaint must not draw any picture again. Pictures in a window never shown, like
        // the signatures window, draw nothing at all.
        MainClient()->repaint();
        for (auto *picture : pictures)
            QCOMPARE(picture->renderCount(), picture->isVisible() ? 1 : 0);
        for (auto *picture : FormMartyries()->findChildren<qd::palette::PictureWidget *>())
            QCOMPARE(picture->renderCount(), 0);
    }

    void repaintsDrawWhatAFreshDrawingDraws()
    {
        // Every window, and the main window through its page flips, a held toggle and a checked
        // box: nothing a shortcut keeps may outlive the state it was drawn for, and no panel may
        // leave out what a hidden page no longer covers.
        MessageCapture messages; // closing the arrange window sends, and no server is there
        auto &set = WindowSet::instance();
        // Each window is shown, checked once it is exposed, and closed again, except the main
        // window, which stays up for the checks on the toggles that follow.
        for (FormWindow *w : set.windows()) {
            set.show(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QD_VERIFY_DRAWN_AS_AFRESH(w, w->instanceName());
            if (w != set.mainWindow())
                set.close(w);
        }
        QTRY_VERIFY(MainClient()->isActiveWindow());
        const QStringList toggles{QStringLiteral("enallagikatavasi"), QStringLiteral("enallagianavasi"),
                                  QStringLiteral("CornerButton1"),    QStringLiteral("enallagiIson"),
                                  QStringLiteral("enallagifthores"),  QStringLiteral("enallagixronikiagogi"),
                                  QStringLiteral("enallagiMartyries")};
        // Every toggle is tapped in turn, and the window is checked after each tap, so a page flip
        // that leaves an old drawing behind is caught at the toggle that caused it.
        for (const QString &toggle : toggles) {
            qd::test::tapCentre(MainClient(), MainClient()->controlRect(toggle));
            QD_VERIFY_DRAWN_AS_AFRESH(MainClient(), QStringLiteral("after %1").arg(toggle));
        }
        auto *held = MainClient()->control<qd::palette::PaletteButton>(toggles.first());
        // setDown and setChecked change the state without a tap, covering a pressed face and a
        // checked box. The new text then checks that a kept drawing is not reused after its text
        // changes.
        held->setDown(true);
        QD_VERIFY_DRAWN_AS_AFRESH(MainClient(), QStringLiteral("toggle held down"));
        held->setDown(false);
        QD_VERIFY_DRAWN_AS_AFRESH(MainClient(), QStringLiteral("toggle let go"));
        auto *box = MainClient()->control<qd::palette::PaletteButton>(QStringLiteral("CheckBox1"));
        box->setChecked(true);
        QD_VERIFY_DRAWN_AS_AFRESH(MainClient(), QStringLiteral("box checked"));
        box->setText(QStringLiteral("Πάνω"));
        QD_VERIFY_DRAWN_AS_AFRESH(MainClient(), QStringLiteral("box with another text"));
    }

    void keptDrawingsAreMadeOncePerSizeAndState()
    {
        // Faces and rims are kept where a control is drawn at two and a half pixels a unit or more
        // (4K screens); each is drawn once per size and state, however
        // often the window repaints. Smaller ones are drawn afresh and keep nothing.
        auto *toggle = MainClient()->control<qd::palette::PaletteButton>(QStringLiteral("enallagiIson"));
        auto *root = MainClient()->control<qd::palette::PanelWidget>(QStringLiteral("Panel1"));
        QVERIFY(toggle && root);
        // Gives 1 where a control keeps its drawings, and 0 where it does not. For example, a
        // design size of 40 x 20 drawn at 120 x 60 is 3 pixels a unit, so the result is 1; at 80 x
        // 40 it is 2, so the result is 0.
        const auto kept = [](const QWidget *w, const qd::palette::DesignSized *d) {
            return std::min(w->width() / d->designSize().width(), w->height() / d->designSize().height()) >= 2.5 ? 1
                                                                                                                 : 0;
        };
        MainClient()->repaint();
        // After the first repaint, each count equals `kept`: one drawing where drawings are kept,
        // none where they are drawn afresh.
        int faces = toggle->faceDrawCount(), rims = root->rimDrawCount();
        QCOMPARE(faces, kept(toggle, toggle));
        QCOMPARE(rims, kept(root, root));
        // Three more repaints in the same state must reuse what was kept and draw nothing new.
        for (int i = 0; i < 3; ++i)
            MainClient()->repaint();
        QCOMPARE(toggle->faceDrawCount(), faces);
        QCOMPARE(root->rimDrawCount(), rims);
        // A new state or a new size draws once more, and only once.
        toggle->setDown(true);
        MainClient()->repaint();
        MainClient()->repaint();
        // `faces +=` moves the baseline forward, so the check after the resize counts only the
        // drawing for the new size.
        QCOMPARE(toggle->faceDrawCount(), faces += kept(toggle, toggle));
        toggle->setDown(false);
        // Full screen is left first so that the resize takes effect. processEvents then delivers
        // the resize and its relayout before the repaints.
        MainClient()->setWindowState(Qt::WindowNoState);
        MainClient()->resize(MainClient()->size() - QSize(64, 48));
        QCoreApplication::processEvents();
        MainClient()->repaint();
        MainClient()->repaint();
        QCOMPARE(toggle->faceDrawCount(), faces + kept(toggle, toggle));
        QCOMPARE(root->rimDrawCount(), rims + kept(root, root));
        // After the resize, the kept drawings for the new size must still match a fresh drawing.
        QD_VERIFY_DRAWN_AS_AFRESH(MainClient(), QStringLiteral("after a resize"));
    }

private:
    // Owns the running program for one test. Resetting it runs the whole shut-down.
    std::unique_ptr<qd::windows::Program> m_program;
};

// The test_shell.moc include below holds the moc-generated code for ShellTest's Q_OBJECT and
// slots, and must come after the class.
QD_GUI_TEST_MAIN(ShellTest)
#include "test_shell.moc"
