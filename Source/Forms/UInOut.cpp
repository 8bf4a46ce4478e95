/*
 * Runs the exports, imports and reports as menu actions. The manager makes one QAction per item,
 * puts it into the report, export or import menu by the item's type, and sends each trigger to
 * ExecuteAction. ExecuteAction remembers the current record of the goods and moves tables and runs
 * the item between begin-work and end-work, with a safety copy before any import. It then puts
 * both tables back. The first error is kept while this cleanup still runs. Afterwards it is shown
 * in the print box for a report, or raised again and passed to the error handler when one is set.
 */
#include "UInOut.h"

#include "UException.h"
#include "UEximTextConst.h"
#include "UFile.h"
#include "UFormStat.h"
#include "UMessages.h"
#include "UPrint.h"
#include "UStoreData.h"
#include "UStoreMessages.h"
#include "UTextConst.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace tv {

namespace {

// The safety copy before an import. The user is told when it cannot be
// made, and that the import did not run.
bool MakeSafetyCopy(const TInOut& item)
{
    // The folder is read before the attempt, so the box can name it even when saving raises.
    const std::string folder = TStore::SafetyCopyFolder();
    bool saved = false;
    std::string reason;
    try {
        saved = Store.SaveSafetyCopy();
    } catch (const Exception& e) {
        saved = false;
        reason = FailureReason(e);
    }
    // When saving returns false without raising, the box shows no reason line.
    if (!saved)
        ShowOneButton(TextTable[SlotBackupCopyFailed] + "\r\n" + folder +
                          (reason.empty() ? "" : "\r\n" + reason) + "\r\n" +
                          CsvImportTexts[LanguageOf(item.GetLanguage())][ciNotRun],
                      TextTable[SlotBackupCaption], MB_ICONEXCLAMATION);
    return saved;
}

// Goes back to a remembered record, when the table still has it.
void RestoreRecNo(TTable& table, int32_t recNo)
{
    // Only a browsing table with records is moved; a closed, editing or empty table keeps its
    // state.
    if (table.GetState() != tsBrowse || table.RecordCount() == 0)
        return;
    // Clamped so that a record lost during the run lands on the last one: remembered 10 with 8
    // records left goes to 7.
    table.SetRecNo(std::min(recNo, table.RecordCount() - 1));
}

// The item's caption and hint in its language on its action.
void Caption(QAction* action, const TInOut& item)
{
    action->setText(QString::fromStdString(item.GetCaption()));
    action->setToolTip(QString::fromStdString(item.GetHint()));
    action->setStatusTip(action->toolTip());
}

int32_t CurrentRecNo(TTable& table)
{
    // A closed table has no position, so 0 is remembered; RestoreRecNo later skips it unless the
    // table is browsing again.
    return table.GetState() == tsClosed ? 0 : table.GetRecNo();
}

} // namespace

std::string FailureReason(const std::exception& e)
{
    // A file error without a system reason falls back to its message.
    if (const auto* file = dynamic_cast<const EFileError*>(&e))
        return file->Reason().empty() ? file->Message() : file->Path() + ": " + file->Reason();
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return {};
}

TPrintManager& TInOut::PrintManager() { return tv::PrintManager(); }

int32_t TInOut::GoodsCount() { return Store.Goods().RecordCount(); }

void TInOut::GetTotals(std::string& packages, std::string& quantity, std::string& value,
                       std::string& count)
{
    GetShownTotals(Store, packages, quantity, value, count);
}

TInOutManager::TInOutManager(QObject* actionOwner, QMenu* exportMenu, QMenu* importMenu,
                             QMenu* reportMenu, std::vector<TInOut*> items,
                             std::function<void()> beginWork, std::function<void()> endWork)
    : FExportMenu(exportMenu), FImportMenu(importMenu),
      FItems(std::move(items)), FBeginWork(std::move(beginWork)), FEndWork(std::move(endWork))
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        TInOut* item = FItems[i];
        auto* action = new QAction(actionOwner);
        action->setObjectName(QStringLiteral("ActInOut%1").arg(i));
        action->setProperty("category", QStringLiteral("Report"));
        Caption(action, *item);
        action->setData(int(i));
        // The index is captured by value, so each action runs its own item. FErrorHandler is read
        // at trigger time, so a handler set after construction still applies.
        connect(action, &QAction::triggered, this, [this, i] {
            try {
                ExecuteAction(int(i));
            } catch (...) {
                if (!FErrorHandler)
                    throw;
                FErrorHandler(std::current_exception());
            }
        });
        FActions.push_back(action);
        // TReport derives from TExport, so it must be tested first or reports would land in the
        // export menu.
        QMenu* menu = dynamic_cast<TReport*>(item)   ? reportMenu
                      : dynamic_cast<TExport*>(item) ? exportMenu
                      : dynamic_cast<TImport*>(item) ? importMenu
                                                     : nullptr;
        if (menu)
            menu->addAction(action);
    }
    // The report menu's enabled state is left as it is.
    for (QMenu* menu : {FExportMenu, FImportMenu})
        if (menu)
            menu->menuAction()->setEnabled(!menu->actions().isEmpty());
}

TInOutManager::~TInOutManager()
{
    for (QAction* action : FActions)
        delete action;
    FActions.clear();
    FItems.clear();
}

void TInOutManager::SetLanguage(int language)
{
    for (size_t i = 0; i < FItems.size(); ++i) {
        FItems[i]->SetLanguage(static_cast<uint8_t>(language));
        Caption(FActions[i], *FItems[i]);
    }
}

void TInOutManager::DisableAll() { SetAllEnabled(false); }

void TInOutManager::EnableAll() { SetAllEnabled(true); }

void TInOutManager::SetAllEnabled(bool enabled)
{
    for (QAction* action : FActions)
        action->setEnabled(enabled);
    // The submenus' own entries follow too; EnableAll enables the export and import menus even
    // when they are empty.
    for (QMenu* menu : {FExportMenu, FImportMenu})
        if (menu)
            menu->menuAction()->setEnabled(enabled);
}

void TInOutManager::ExecuteAction(int i)
{
    TInOut* item = FItems.at(static_cast<size_t>(i));
    // Positions are taken before begin-work, which may change the tables' state.
    const int32_t goodsRec = CurrentRecNo(Store.Goods());
    const int32_t movesRec = CurrentRecNo(Store.Moves());
    if (FBeginWork)
        FBeginWork();
    std::exception_ptr error;
    try {
        // An import whose safety copy failed does not run; the user has already been told.
        if (!dynamic_cast<TImport*>(item) || MakeSafetyCopy(*item))
            item->Execute();
    } catch (...) {
        error = std::current_exception();
    }
    // Restoring also runs after a failure. Its own error counts only when the run succeeded, so
    // the first error is the one reported.
    try {
        RestoreRecNo(Store.Goods(), goodsRec);
        RestoreRecNo(Store.Moves(), movesRec);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (FEndWork)
        FEndWork();
    if (!error)
        return;
    // A report's failure aborts the print job first. An Exception is shown and swallowed; any
    // other error falls through and is raised.
    if (dynamic_cast<TReport*>(item)) {
        PrintManager().AbortReport();
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            ShowOneButton(e.Message(), TextTable[SlotPrintCaption], MB_ICONINFORMATION,
                          TextTable[SlotClosePrintMessageHint]);
            return;
        } catch (...) {
        }
    }
    std::rethrow_exception(error);
}

} // namespace tv
