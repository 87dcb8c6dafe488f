// The floor for start-up: the plainest Qt Widgets program that shows a
// window like the calculator's (an entry line above 40 labelled push buttons
// in a grid, the same size) and does nothing else. scripts/bench-startup
// times it beside the calculator.
//   plain_window [width height]   (default: the calculator's 485 x 234)
//   plain_window --captions       the same, but its buttons are the
//                                 calculator's keys: their captions, in the
//                                 keys' fonts, and the entry line in the
//                                 display's, to tell what the calculator's
//                                 texts cost from what its code costs
#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <string_view>

#include "resources/calcu_template.h"

namespace {

constexpr int kColumns = 5;

// Points to whole pixels at this window's resolution, rounded.
int pixels(int points, int dpi) { return (points * dpi + 36) / 72; }

// The calculator's font at this window's resolution: its face is the
// desktop's sans serif, in the size and weight the template asks.
QFont fontOf(const zaro::tk::FontSpec& spec, const QFont& dialog, int dpi) {
    if (spec.pointSize == 0) return dialog;
    QFont font = dialog;
    font.setPixelSize(pixels(spec.pointSize, dpi));
    font.setBold(spec.bold);
    return font;
}

void addCalculatorKeys(QWidget& window, QVBoxLayout& column, QGridLayout& keys) {
    const zaro::tk::DialogTemplate& calculator = zaro::resources::calcuTemplate();
    const int dpi = window.logicalDpiY();
    QFont dialog = QApplication::font();
    dialog.setPixelSize(pixels(calculator.font.pointSize, dpi));
    QApplication::setFont(dialog);  // what a control is made with at first
    int key = 0;
    for (const zaro::tk::ControlTemplate& control : calculator.controls) {
        if (control.kind == zaro::tk::ControlKind::Edit && (control.style & zaro::tk::WS_VISIBLE)) {
            auto* entry = new QLineEdit(QStringLiteral("0"));
            entry->setFont(fontOf(control.font, dialog, dpi));
            column.insertWidget(0, entry);
        } else if (control.kind == zaro::tk::ControlKind::PushButton) {
            auto* button = new QPushButton(QString::fromStdString(control.caption));
            button->setFont(fontOf(control.font, dialog, dpi));
            keys.addWidget(button, key / kColumns, key % kColumns);
            ++key;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool captions = argc > 1 && std::string_view(argv[1]) == "--captions";
    const int width = !captions && argc > 2 ? std::atoi(argv[1]) : 485;
    const int height = !captions && argc > 2 ? std::atoi(argv[2]) : 234;
    QWidget window;
    window.setWindowTitle(captions ? QStringLiteral("Plain Qt window, calculator captions")
                                   : QStringLiteral("Plain Qt window"));
    auto* column = new QVBoxLayout(&window);
    auto* keys = new QGridLayout;
    if (captions) {
        addCalculatorKeys(window, *column, *keys);
    } else {
        column->addWidget(new QLineEdit(QStringLiteral("0")));
        constexpr int kKeys = 40;
        for (int i = 0; i < kKeys; ++i)
            keys->addWidget(new QPushButton(QStringLiteral("Key %1").arg(i + 1)), i / kColumns, i % kColumns);
    }
    column->addLayout(keys);
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
