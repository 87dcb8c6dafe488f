// Dialogs from templates: geometry in pixels, the key protocol on a real
// edit, the numeric keypad, posted and sent messages, a screenshot.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>

#include <cstdint>

#include "toolkit/qt/qt_application.h"
#include "toolkit/qt/qt_custom_control.h"
#include "toolkit/qt/qt_dialog.h"
#include "toolkit/qt/qt_toolkit.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

struct Seen {
    std::uint32_t msg;
    std::uint64_t wParam;
    friend bool operator==(const Seen&, const Seen&) = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << "{" << s.msg << ", " << s.wParam << "}"; }

class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        dialog_ = toolkit_.createDialog(testTemplate(), handler_);
    }
    QtDialog& dialog() { return static_cast<QtDialog&>(*dialog_); }
    EditWidget* edit(int id) { return static_cast<QtEdit*>(dialog().control(id))->editWidget(); }

    void showActive() {
        dialog().show();
        QApplication::setActiveWindow(dialog().widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog().widget()));
    }

    // Records what the entry's filter sees; `consume` decides the answers.
    void recordEntry(std::function<std::optional<std::int64_t>(const Message&)> consume = nullptr) {
        dialog().edit(kEntry)->setMessageFilter([this, consume](const Message& m) -> std::optional<std::int64_t> {
            if (m.msg == WM_GETDLGCODE || m.msg == WM_KEYDOWN || m.msg == WM_CHAR) seen_.push_back({m.msg, m.wParam});
            return consume ? consume(m) : std::nullopt;
        });
    }

    QtToolkit toolkit_;
    RecordingHandler handler_;
    std::unique_ptr<Dialog> dialog_;
    std::vector<Seen> seen_;
};

TEST_F(QtDialogTest, ControlsArePlacedInPixelsFromDialogUnits) {
    const DialogUnits u = dialog().dialogUnits();
    EXPECT_EQ(u.baseWidth, 6);
    EXPECT_EQ(u.baseHeight, 13);
    // Position and size each MulDiv(v, 6, 4) and MulDiv(v, 13, 8).
    EXPECT_EQ(dialog().control(kGrid)->rect(), (RECT{3, 5, 3 + 312, 5 + 171}));
    EXPECT_EQ(dialog().control(kEntry)->rect(), (RECT{3, 205, 3 + 312, 205 + 31}));
    EXPECT_EQ(dialog().control(kEight)->rect(), (RECT{351, 57, 351 + 24, 57 + 23}));
    EXPECT_EQ(dialog().control(kSalir)->rect(), (RECT{419, 202, 419 + 65, 202 + 34}));
    EXPECT_EQ(dialog().widget()->size(), QSize(485, 244));  // 323 x 150 units
    // The bordered custom control's client area is inside its one-pixel border.
    const RECT client = dialog().custom(kGrid)->clientRect();
    EXPECT_EQ(client, (RECT{0, 0, 310, 169}));
    EXPECT_EQ(client.height() / 18, 9);  // nine rows of 18 pixels
}

TEST_F(QtDialogTest, TemplateFontsStylesAndTexts) {
    const QFont entryFont = edit(kEntry)->font();
    EXPECT_EQ(entryFont.pixelSize(), 16);  // 12 points at 96 dpi
    EXPECT_TRUE(entryFont.bold());
    auto* eight = static_cast<QtButton*>(dialog().control(kEight));
    EXPECT_EQ(eight->text(), "8");
    EXPECT_TRUE(eight->widget()->font().bold());
    auto* memory = static_cast<QtStatic*>(dialog().control(kMemory));
    auto* label = static_cast<QLabel*>(memory->widget());
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_EQ(label->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(187, 193, 187));

    memory->setText("Memoria: 1\xB7" "5 \xF1");  // Windows-1252 through QString and back
    EXPECT_EQ(label->text().toStdString(), "Memoria: 1\u00B75 \u00F1");
    EXPECT_EQ(memory->text(), "Memoria: 1\xB7" "5 \xF1");
    dialog().setCaption("Calculadora ZARO");
    EXPECT_EQ(dialog().widget()->windowTitle().toStdString(), "Calculadora ZARO");
    EXPECT_EQ(dialog().caption(), "Calculadora ZARO");
}

TEST_F(QtDialogTest, MakingADialogLeavesTheApplicationFontsAsTheyWere) {
    // The desktop's font after a program-set one, a font for menus; then a dialog is made.
    QApplication::setFont(QFont(QStringLiteral("Serif"), 20));
    followDesktopFont();
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(QApplication::font(), desktop);
    const QFont menus(QStringLiteral("Serif"), 7);
    QApplication::setFont(menus, "QMenu");
    RecordingHandler handler;
    const auto second = toolkit_.createDialog(testTemplate(), handler);
    EXPECT_EQ(QApplication::font(), desktop);
    EXPECT_EQ(QApplication::font("QMenu"), menus);
    EXPECT_EQ(static_cast<QtEdit*>(second->control(kOther))->editWidget()->font(),
              static_cast<QtDialog&>(*second).widget()->font());
    QApplication::setFont(desktop);  // no font for menus in the other tests
}

TEST_F(QtDialogTest, EditSeesGetDlgCodeKeyDownCharInOrderThenTypes) {
    showActive();
    recordEntry();
    QTest::keyClick(edit(kEntry), Qt::Key_5);
    QTest::keyClick(edit(kEntry), Qt::Key_A);
    EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, '5'}, {WM_KEYDOWN, '5'}, {WM_CHAR, '5'},
                                         {WM_GETDLGCODE, 'A'}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}));
    EXPECT_EQ(dialog().edit(kEntry)->text(), "5a");
    EXPECT_EQ(dialog().edit(kEntry)->selection(), (std::pair{2, 2}));
}

TEST_F(QtDialogTest, ConsumedKeysDoNotReachTheEdit) {
    showActive();
    recordEntry([](const Message& m) -> std::optional<std::int64_t> {
        if (m.msg == WM_KEYDOWN && m.wParam == VK_BACK) return 1;  // Backspace taken on its key
        if (m.msg == WM_CHAR && m.wParam == 'q') return 1;         // letters ignored
        return std::nullopt;
    });
    dialog().edit(kEntry)->setText("123");
    dialog().edit(kEntry)->setSelection(3, 3);
    QTest::keyClick(edit(kEntry), Qt::Key_Backspace);
    QTest::keyClick(edit(kEntry), Qt::Key_Q);
    EXPECT_EQ(dialog().edit(kEntry)->text(), "123");
    // The consumed WM_KEYDOWN has no WM_CHAR after it.
    EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, VK_BACK}, {WM_KEYDOWN, VK_BACK},
                                         {WM_GETDLGCODE, 'Q'}, {WM_KEYDOWN, 'Q'}, {WM_CHAR, 'q'}}));
    dialog().edit(kEntry)->setMessageFilter(nullptr);
    QTest::keyClick(edit(kEntry), Qt::Key_Backspace);
    EXPECT_EQ(dialog().edit(kEntry)->text(), "12");
}

TEST_F(QtDialogTest, EnterEscTabReachTheDialogOnlyWhenNotWanted) {
    showActive();
    recordEntry();
    QTest::keyClick(edit(kEntry), Qt::Key_Return);
    EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, VK_RETURN}}));
    EXPECT_EQ(handler_.events.back(), "default");

    dialog().control(kEntry)->setFocus();
    QTest::keyClick(edit(kEntry), Qt::Key_Tab);
    EXPECT_TRUE(dialog().control(kEight)->hasFocus());  // the next tab stop
    EXPECT_FALSE(dialog().control(kEntry)->hasFocus());

    // A control that wants all keys gets them as messages instead.
    seen_.clear();
    handler_.events.clear();
    recordEntry([](const Message& m) -> std::optional<std::int64_t> {
        if (m.msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        return std::nullopt;
    });
    dialog().control(kEntry)->setFocus();
    QTest::keyClick(edit(kEntry), Qt::Key_Return);
    QTest::keyClick(edit(kEntry), Qt::Key_Escape);
    QTest::keyClick(edit(kEntry), Qt::Key_Tab);
    EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, VK_RETURN}, {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'},
                                         {WM_GETDLGCODE, VK_ESCAPE}, {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27},
                                         {WM_GETDLGCODE, VK_TAB}, {WM_KEYDOWN, VK_TAB}, {WM_CHAR, '\t'}}));
    EXPECT_TRUE(handler_.events.empty());
    EXPECT_TRUE(dialog().isOpen());
    EXPECT_TRUE(dialog().control(kEntry)->hasFocus());
}

TEST_F(QtDialogTest, EscClosesOnlyWhenTheHandlerAllows) {
    showActive();
    handler_.allowClose = false;
    QTest::keyClick(edit(kEntry), Qt::Key_Escape);
    EXPECT_TRUE(dialog().isOpen());
    handler_.allowClose = true;
    QTest::keyClick(edit(kEntry), Qt::Key_Escape);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(handler_.events, (std::vector<std::string>{"init", "close", "close"}));
}

TEST_F(QtDialogTest, NumericKeypadTypesLikeTheMainKeys) {
    showActive();
    recordEntry();
    const struct {
        Qt::Key key;
        const char* text;
        int vk;
        char ch;
    } keys[] = {{Qt::Key_7, "7", VK_NUMPAD0 + 7, '7'}, {Qt::Key_Plus, "+", VK_ADD, '+'},
                {Qt::Key_Minus, "-", VK_SUBTRACT, '-'}, {Qt::Key_Asterisk, "*", VK_MULTIPLY, '*'},
                {Qt::Key_Slash, "/", VK_DIVIDE, '/'},   {Qt::Key_Period, ".", VK_DECIMAL, '.'},
                {Qt::Key_Comma, ",", VK_DECIMAL, '.'}};  // a layout whose keypad types ','
    for (const auto& k : keys) {
        seen_.clear();
        QTest::sendKeyEvent(QTest::Press, edit(kEntry), k.key, QString::fromLatin1(k.text), Qt::KeypadModifier);
        EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, std::uint64_t(k.vk)},
                                             {WM_KEYDOWN, std::uint64_t(k.vk)},
                                             {WM_CHAR, std::uint64_t(static_cast<unsigned char>(k.ch))}}))
            << k.text;
    }
    EXPECT_EQ(dialog().edit(kEntry)->text(), "7+-*/..");
    // Without Num Lock the keypad's keys are the caret keys.
    for (const auto& [key, vk] : {std::pair{Qt::Key_Home, VK_HOME}, std::pair{Qt::Key_Delete, VK_DELETE}}) {
        seen_.clear();
        QTest::sendKeyEvent(QTest::Press, edit(kEntry), key, QString(), Qt::KeypadModifier);
        EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, std::uint64_t(vk)}, {WM_KEYDOWN, std::uint64_t(vk)}}));
    }
    seen_.clear();
    QTest::keyClick(edit(kEntry), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, VK_RETURN}}));
    EXPECT_EQ(handler_.events.back(), "default");
}

TEST_F(QtDialogTest, FunctionAndCaretKeysMapToVirtualKeys) {
    showActive();
    recordEntry();
    const struct {
        Qt::Key key;
        int vk;
    } keys[] = {{Qt::Key_F2, VK_F2}, {Qt::Key_F6, VK_F6}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Home, VK_HOME},
                {Qt::Key_End, VK_END}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
                {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Up, VK_UP}};
    for (const auto& k : keys) {
        seen_.clear();
        QTest::keyClick(edit(kEntry), k.key);
        EXPECT_EQ(seen_, (std::vector<Seen>{{WM_GETDLGCODE, std::uint64_t(k.vk)}, {WM_KEYDOWN, std::uint64_t(k.vk)}}))
            << k.vk;  // no character
    }
}

TEST_F(QtDialogTest, EditHonoursOverwriteUpperCaseAndSelection) {
    showActive();
    EditControl* e = dialog().edit(kEntry);
    e->setText("abcd");
    e->setSelection(1, 3);
    EXPECT_EQ(e->selection(), (std::pair{1, 3}));
    QTest::keyClick(edit(kEntry), Qt::Key_X);
    EXPECT_EQ(e->text(), "axd");
    e->setOverwrite(true);
    e->setUpperCase(true);
    e->setSelection(0, 0);
    QTest::keyClick(edit(kEntry), Qt::Key_Z);
    EXPECT_EQ(e->text(), "Zxd");
    e->setSelection(-1, -1);
    EXPECT_EQ(e->selection(), (std::pair{3, 3}));
}

TEST_F(QtDialogTest, PostedMessagesArriveAfterTheHandlerReturnsSentOnesAtOnce) {
    constexpr std::uint32_t kFirst = WM_USER + 1, kSecond = WM_USER + 222;
    handler_.onMessageHook = [this](const Message& m) {
        if (m.msg == kFirst) {
            dialog().postMessage(Message{kSecond, 1, 2});
            handler_.events.push_back("first returns");
        }
    };
    dialog().sendMessage(Message{kFirst});
    EXPECT_EQ(handler_.events, (std::vector<std::string>{"message 1025", "first returns"}));
    toolkit_.processPendingMessages();
    EXPECT_EQ(handler_.events.back(), "message 1246");

    // Through the event loop too, and a posted key to an edit types its character.
    recordEntry();
    dialog().edit(kEntry)->postMessage(Message{WM_KEYDOWN, '7', 1});
    EXPECT_TRUE(seen_.empty());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen_, (std::vector<Seen>{{WM_KEYDOWN, '7'}, {WM_CHAR, '7'}}));
    EXPECT_EQ(dialog().edit(kEntry)->text(), "7");
}

TEST_F(QtDialogTest, MessagesPostedToAGoneDialogAreDropped) {
    dialog().postMessage(Message{WM_USER + 5});
    dialog_.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(handler_.events, std::vector<std::string>{});
}

TEST_F(QtDialogTest, ButtonsClickAndWmCloseAsksTheHandler) {
    showActive();
    QTest::mouseClick(static_cast<QtButton*>(dialog().control(kEight))->widget(), Qt::LeftButton);
    EXPECT_EQ(handler_.events.back(), "command 103");
    dialog().control(kEight)->enable(false);
    QTest::mouseClick(static_cast<QtButton*>(dialog().control(kEight))->widget(), Qt::LeftButton);
    EXPECT_EQ(handler_.events.back(), "command 103");
    EXPECT_EQ(handler_.events.size(), 2u);
    dialog().sendMessage(Message{WM_CLOSE});
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(handler_.events.back(), "close");
}

TEST_F(QtDialogTest, ModalRunReturnsWhatEndIsGiven) {
    handler_.onMessageHook = [this](const Message& m) {
        if (m.msg == WM_USER + 7) dialog().end(42);
    };
    dialog().postMessage(Message{WM_USER + 7});
    EXPECT_EQ(dialog().runModal(), 42);
    EXPECT_EQ(handler_.events.front(), "init");
}

TEST_F(QtDialogTest, ModalRunEndedWhileInitialisingReturnsAtOnce) {
    class EndsAtInit : public DialogHandler {
        void onInit(Dialog& d) override { d.end(IDCANCEL); }
    } endsAtInit;
    auto d = toolkit_.createDialog(testTemplate(), endsAtInit);
    EXPECT_EQ(d->runModal(), IDCANCEL);
    EXPECT_FALSE(d->isOpen());
}

class Stripes : public CustomControlHandler {
public:
    void onPaint(Canvas& c, const RECT&) override {
        for (int i = 0; i < 9; ++i) {
            c.fillRect(RECT{0, i * 18, 310, i * 18 + 18}, Brush{i % 2 ? rgb(226, 230, 226) : rgb(239, 241, 239)});
            c.setBkMode(TRANSPARENT);
            c.extTextOut(4, i * 18 + 2, 0, nullptr, "Fila " + std::to_string(i + 1));
        }
    }
};

TEST_F(QtDialogTest, ScreenshotIsWrittenToTheBuildTree) {
    Stripes stripes;
    dialog().custom(kGrid)->setHandler(&stripes);
    dialog().edit(kEntry)->setText("125,5");
    dialog().control(kMemory)->setText("M: 3");
    showActive();
    const QPixmap shot = dialog().widget()->grab();
    const QString path = QDir(ZARO_TEST_OUTPUT_DIR).filePath("test_dialog.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    const QImage image = shot.toImage();
    EXPECT_EQ(image.pixelColor(3 + 1 + 300, 5 + 1 + 20), QColor(226, 230, 226));  // second stripe
    EXPECT_EQ(image.pixelColor(480, 240), QColor(0, 112, 166));                  // background
}

}  // namespace
}  // namespace zaro::tk::qt::test
