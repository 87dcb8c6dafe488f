// The floor for start-up: the plainest Qt Widgets program that shows a
// window like the calculator's (an entry line above 40 labelled push buttons
// in a grid, the same size) and does nothing else. scripts/bench-startup
// times it beside the calculator.
//   plain_window [width height]   (default: the calculator's 485 x 234)
#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 485;
    const int height = argc > 2 ? std::atoi(argv[2]) : 234;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plain Qt window"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLineEdit(QStringLiteral("0")));
    auto* keys = new QGridLayout;
    constexpr int kKeys = 40, kColumns = 5;
    for (int i = 0; i < kKeys; ++i)
        keys->addWidget(new QPushButton(QStringLiteral("Key %1").arg(i + 1)), i / kColumns, i % kColumns);
    column->addLayout(keys);
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
