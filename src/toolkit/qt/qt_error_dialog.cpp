#include "toolkit/qt/qt_error_dialog.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>

#include "toolkit/qt/qt_text.h"

namespace zaro::tk::qt {

int QtErrorDialog::show(const ErrorDialogRequest& request) {
    QString text = toQString(request.message);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Owned by the window the user was working in, and centred over it.
    QMessageBox box(request.title == "WARNING" ? QMessageBox::Warning : QMessageBox::Critical, toQString(request.title),
                    text, QMessageBox::NoButton, QApplication::activeWindow());
    // The message's lines are laid out in columns: a fixed-pitch font keeps them.
    box.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPushButton* goOn = nullptr;
    QPushButton* retry = nullptr;
    if (request.allowDefault) goOn = box.addButton(QStringLiteral("Continuar"), QMessageBox::AcceptRole);
    if (request.retryChoice == kErrorAnswerRetry) retry = box.addButton(QStringLiteral("Reintentar"), QMessageBox::AcceptRole);
    QPushButton* end = box.addButton(QStringLiteral("Terminar"), QMessageBox::DestructiveRole);
    box.setDefaultButton(goOn ? goOn : retry ? retry : end);
    // Closing the box is the mildest choice on offer, never a silent end.
    box.setEscapeButton(goOn ? goOn : retry ? retry : end);
    box.exec();
    QAbstractButton* chosen = box.clickedButton();
    if (chosen && chosen == goOn) return kErrorAnswerDefault;
    if (chosen && chosen == retry) return kErrorAnswerRetry;
    return kErrorAnswerEnd;
}

void QtErrorDialog::tone(int, int) { QApplication::beep(); }

}  // namespace zaro::tk::qt
