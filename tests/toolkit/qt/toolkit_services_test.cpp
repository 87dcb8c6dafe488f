// The process-wide services of the Qt toolkit: message boxes, clipboard,
// screen metrics, cursor and key state.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "dialogs/message_boxes.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
};

// Answers the next message box with `answer` (NoButton: closes it with Esc)
// and records what it showed.
void answerNextBox(QMessageBox::StandardButton answer, SeenBox& seen) {
    QTimer::singleShot(0, [answer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        for (QAbstractButton* b : box->buttons()) seen.buttons.push_back(box->standardButton(b));
        std::sort(seen.buttons.begin(), seen.buttons.end());
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        if (answer == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->button(answer)->click();
        }
    });
}

class QtToolkitServices : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        setToolkit(&toolkit_);
    }
    void TearDown() override { setToolkit(nullptr); }
    QtToolkit toolkit_;
};

TEST_F(QtToolkitServices, MessageBoxTypesBecomeButtonsAndAnswersBecomeIds) {
    using B = QMessageBox;
    const struct {
        std::uint32_t type;
        B::StandardButton press;
        int id;
        std::vector<B::StandardButton> buttons;
        B::Icon icon;
        B::StandardButton defaultButton;
    } cases[] = {
        {MB_OK, B::Ok, IDOK, {B::Ok}, B::NoIcon, B::Ok},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, B::Cancel, IDCANCEL, {B::Ok, B::Cancel}, B::Warning, B::Ok},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, B::Yes, IDYES, {B::Yes, B::No}, B::Question, B::No},
        {MB_YESNOCANCEL | MB_ICONSTOP, B::No, IDNO, {B::Yes, B::No, B::Cancel}, B::Critical, B::Yes},
        {MB_RETRYCANCEL | MB_ICONINFORMATION, B::Retry, IDRETRY, {B::Retry, B::Cancel}, B::Information, B::Retry},
        {MB_YESNO, B::NoButton, IDNO, {B::Yes, B::No}, B::NoIcon, B::Yes},  // closed with Esc
        {MB_OKCANCEL, B::NoButton, IDCANCEL, {B::Ok, B::Cancel}, B::NoIcon, B::Ok},
    };
    for (const auto& c : cases) {
        SeenBox seen;
        auto sorted = c.buttons;
        std::sort(sorted.begin(), sorted.end());
        answerNextBox(c.press, seen);
        EXPECT_EQ(toolkit_.messageBox("T\xEDtulo", "Texto", c.type), c.id) << c.type;
        EXPECT_EQ(seen.buttons, sorted) << c.type;
        EXPECT_EQ(seen.icon, c.icon) << c.type;
        EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.type;
        EXPECT_EQ(seen.title.toStdString(), "T\u00EDtulo");
    }
}

TEST_F(QtToolkitServices, PreguntaAndMensajeOnRealBoxesWithAnOwner) {
    RecordingHandler handler;
    auto dialog = toolkit_.createDialog(testTemplate(), handler);
    SeenBox seen;
    answerNextBox(QMessageBox::Yes, seen);
    EXPECT_TRUE(dialogs::pregunta(dialog.get(), "\xBF" "Borrar la cinta?"));
    EXPECT_EQ(seen.title.toStdString(), "Pregunta");
    EXPECT_EQ(seen.text.toStdString(), "\u00BFBorrar la cinta?");
    EXPECT_EQ(seen.parent, static_cast<QtDialog&>(*dialog).widget());

    SeenBox closed;
    answerNextBox(QMessageBox::NoButton, closed);
    EXPECT_FALSE(dialogs::pregunta(nullptr, "x"));
    EXPECT_EQ(closed.parent, nullptr);

    SeenBox info;
    answerNextBox(QMessageBox::NoButton, info);
    EXPECT_TRUE(dialogs::mensaje(nullptr, "No se puede abrir"));
    EXPECT_EQ(info.title.toStdString(), "Informaci\u00F3n");
}

TEST_F(QtToolkitServices, ClipboardCarriesWindows1252Text) {
    toolkit_.clipboard().setText("A\xF1o 1\xB7" "5");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "A\u00F1o 1\u00B75");
    QApplication::clipboard()->setText(QString::fromUtf8("12,5 \u20AC"));
    EXPECT_EQ(toolkit_.clipboard().text(), "12,5 \x80");
}

TEST_F(QtToolkitServices, ScreenMetricsComeFromTheScreenAndStyle) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(toolkit_.systemMetric(SM_CXSCREEN), screen.width());
    EXPECT_EQ(toolkit_.systemMetric(SM_CYSCREEN), screen.height());
    EXPECT_EQ(toolkit_.systemMetric(SM_CXVSCROLL), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(toolkit_.systemMetric(SM_CYCAPTION), 0);
    EXPECT_EQ(toolkit_.systemMetric(SM_CXBORDER), 1);
    EXPECT_LE(toolkit_.systemMetric(SM_CYFULLSCREEN), screen.height());
    EXPECT_EQ(toolkit_.logPixelsY(), 96);
}

// Every metric the layout store reads when it is made has an answer.
TEST_F(QtToolkitServices, EveryScreenMetricOfTheLayoutStoreIsAnswered) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const struct {
        int index;
        const char* name;
        int low, high;
    } metrics[] = {
        {SM_CXSCREEN, "SM_CXSCREEN", screen.width(), screen.width()},
        {SM_CYSCREEN, "SM_CYSCREEN", screen.height(), screen.height()},
        {SM_CXDLGFRAME, "SM_CXDLGFRAME", 1, 10},
        {SM_CYDLGFRAME, "SM_CYDLGFRAME", 1, 10},
        {SM_CXFULLSCREEN, "SM_CXFULLSCREEN", 1, screen.width()},
        {SM_CYFULLSCREEN, "SM_CYFULLSCREEN", 1, screen.height()},
        {SM_CXVSCROLL, "SM_CXVSCROLL", bar, bar},
        {SM_CYVSCROLL, "SM_CYVSCROLL", bar, bar},
        {SM_CYCAPTION, "SM_CYCAPTION", 8, 100},
        {SM_CXSIZE, "SM_CXSIZE", 8, 100},
    };
    for (const auto& m : metrics) {
        const int value = toolkit_.systemMetric(m.index);
        EXPECT_GE(value, m.low) << m.name;
        EXPECT_LE(value, m.high) << m.name;
    }
}

TEST_F(QtToolkitServices, WindowRectangleIsReadAndMoved) {
    RecordingHandler handler;
    auto dialog = toolkit_.createDialog(testTemplate(), handler);
    dialog->show();
    // The window rectangle holds the frame around the 485-pixel client area.
    const QWidget* widget = static_cast<QtDialog&>(*dialog).widget();
    EXPECT_EQ(widget->width(), 485);
    EXPECT_EQ(dialog->windowRect().width(), widget->frameGeometry().width());
    dialog->moveWindow(RECT{100, 50, 100 + 400, 50 + 300});
    EXPECT_EQ(dialog->windowRect(), (RECT{100, 50, 500, 350}));
}

TEST_F(QtToolkitServices, KeyStateFollowsKeysAndModifiers) {
    RecordingHandler handler;
    auto dialog = toolkit_.createDialog(testTemplate(), handler);
    dialog->show();
    QWidget* entry = static_cast<QtEdit*>(dialog->control(kEntry))->widget();
    QTest::keyPress(entry, Qt::Key_F3);
    EXPECT_TRUE(toolkit_.isKeyDown(VK_F3));
    QTest::keyRelease(entry, Qt::Key_F3);
    EXPECT_FALSE(toolkit_.isKeyDown(VK_F3));
    QTest::keyPress(entry, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(toolkit_.isKeyDown(VK_SHIFT));
    QTest::keyRelease(entry, Qt::Key_Shift);
    EXPECT_FALSE(toolkit_.isKeyDown(VK_SHIFT));
}

TEST_F(QtToolkitServices, IconsComeFromTheIconFolderByName) {
    const QString folder = QDir(ZARO_TEST_OUTPUT_DIR).filePath("icons");
    QDir().mkpath(folder);
    QImage large(32, 32, QImage::Format_RGB32), small(16, 16, QImage::Format_RGB32);
    large.fill(Qt::red);
    small.fill(Qt::blue);
    ASSERT_TRUE(large.save(QDir(folder).filePath("icocalc.png")));
    ASSERT_TRUE(small.save(QDir(folder).filePath("icocalcpeque.png")));
    toolkit_.setIconFolder(folder.toStdString());
    DialogTemplate t = testTemplate();
    t.icon = "ICOCALC";
    RecordingHandler handler;
    auto dialog = toolkit_.createDialog(t, handler);
    const QWidget* widget = static_cast<QtDialog&>(*dialog).widget();
    EXPECT_EQ(widget->windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32)}));
    dialog->addIcon("ICOCALCPEQUE");
    dialog->addIcon("NOEXISTE");
    EXPECT_EQ(widget->windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
}

}  // namespace
}  // namespace zaro::tk::qt::test
