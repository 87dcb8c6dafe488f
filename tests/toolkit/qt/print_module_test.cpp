// The print module: loaded from the first file that holds it, at the first
// print; a module that cannot be loaded makes printing fail, not crash.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>

#include "toolkit/qt/qt_print_module.h"
#include "qt_test_support.h"

namespace zaro::tk::qt::test {
namespace {

const QtPrintDocument kDocument{QStringLiteral("CINTA"), {{QStringLiteral("1.000,00 +"), false}}};

TEST(PrintModule, MissingOrBrokenModuleFailsEveryPrint) {
    application();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notAModule = folder.filePath(kPrintModuleFile);
    std::ofstream(notAModule.toStdString()) << "not a shared object\n";
    for (const QStringList& files : {QStringList{folder.filePath("missing.so")}, QStringList{notAModule}}) {
        PrintModule module(files);
        EXPECT_EQ(module.print(nullptr, kDocument), PrintOutcome::Failed) << files.join(' ').toStdString();
        EXPECT_EQ(module.print(nullptr, kDocument), PrintOutcome::Failed) << files.join(' ').toStdString();
    }
}

TEST(PrintModule, BuiltModuleShowsThePrintDialogAndAnswersItsCancel) {
    application();
    // The first file is missing: the module is found in the second.
    PrintModule module({QStringLiteral(ZARO_PRINT_MODULE) + ".missing", QStringLiteral(ZARO_PRINT_MODULE)});
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        dialogShown = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    EXPECT_EQ(module.print(nullptr, kDocument), PrintOutcome::Cancelled);
    EXPECT_TRUE(dialogShown);
}

}  // namespace
}  // namespace zaro::tk::qt::test
