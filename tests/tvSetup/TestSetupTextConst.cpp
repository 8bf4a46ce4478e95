// The setup's texts name its buttons as the buttons read, and the Ukrainian
// texts of the program, the setup and the uninstaller use one word for one
// thing: a folder is "тека" everywhere, as in Qt's own dialogs.

#include "UEximTextConst.h"
#include "ULangTexts.h"
#include "USetupTextConst.h"
#include "UUninstText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tv;

namespace {

// Pointers to every string of a setup text, with NoYes counted as two entries; the static_assert
// below compares the struct's size with 62 strings, so a member added to TSetupText but not listed
// here stops the build.
std::vector<const std::string*> EntriesOf(const TSetupText& t)
{
    return {&t.Caption, &t.Version, &t.Descript, &t.LangPrompt, &t.LicensePrompt, &t.LicenseText,
            &t.BtnAgree, &t.PathPrompt, &t.CbDesktop, &t.CbMenu, &t.CbExec, &t.BtnNext, &t.BtnBack,
            &t.BtnCancel, &t.BtnBrowse, &t.BtnInstall, &t.BtnExit, &t.BrowseCaption, &t.ProgressCaption,
            &t.SummaryCaption, &t.HintAgree, &t.HintNext, &t.HintInstall, &t.Installing, &t.InstallOk,
            &t.InstallErrors, &t.NoYes[0], &t.NoYes[1], &t.SumLang, &t.SumPath, &t.StoreName,
            &t.StoreDefault, &t.StepCreateDir, &t.StepError, &t.MsgNoParentDir, &t.MsgDiskSpace,
            &t.MsgPathDrive, &t.StepCopyFiles, &t.StepCreateCfg, &t.StepDiskSpace, &t.StepMenuGroup,
            &t.StepDesktopLink, &t.StepRegistry, &t.StepCloseProgram, &t.MsgCloseProgram,
            &t.ConfirmCaption, &t.FileExists, &t.ReplaceQuestion, &t.BtnYes, &t.BtnYesToAll, &t.BtnNo,
            &t.BtnNoToAll, &t.LinkDescript, &t.UninstLinkDescript, &t.Publisher, &t.UrlInfoAbout,
            &t.UrlUpdateInfo, &t.HelpLink, &t.AppTitle, &t.UninstLinkName, &t.MsgPercentPath,
            &t.MsgLockFailed};
}
// A new setup entry belongs in the list above.
static_assert(sizeof(TSetupText) == 62 * sizeof(std::string));

// For each language, each hint, and the license text, must contain the caption of the button it
// points to, set in that language's quote marks. With Russian or Ukrainian, a caption X must
// appear as «X». English has empty marks, so the bare caption must appear.
TEST(SetupText, HintsNameTheButtonsAsTheyRead)
{
    // The text is a reference bound to the global setup text of the language, so the loop checks
    // the shipped texts themselves.
    struct Language {
        const char* name;
        const TSetupText& text;
        const char *open, *close;  // the marks around a button's name
    };
    for (const Language& lang : {Language{"English", EngSetupText, "", ""}, Language{"Russian", RusSetupText, "«", "»"},
                                 Language{"Ukrainian", UkrSetupText, "«", "»"}}) {
        SCOPED_TRACE(lang.name);
        const TSetupText& t = lang.text;
        // HintAgree is paired twice because it must name both the agree and the cancel button.
        const std::vector<std::pair<const std::string*, const std::string*>> namings = {
            {&t.HintAgree, &t.BtnAgree}, {&t.HintAgree, &t.BtnCancel}, {&t.LicenseText, &t.BtnAgree},
            {&t.HintNext, &t.BtnNext}, {&t.HintInstall, &t.BtnInstall},
        };
        for (const auto& [hint, button] : namings) {
            // lang.open is a const char*, and adding it to the std::string caption builds the full
            // quoted naming.
            const std::string named = lang.open + *button + lang.close;
            EXPECT_NE(hint->find(named), std::string::npos) << *hint << "\nshould name: " << named;
        }
    }
}

// One collected text, with where naming its source for failure messages.
struct Text {
    std::string where, text;
};

// Collects every Ukrainian text: the program slots labelled by slot number, the setup entries
// labelled by their index in EntriesOf, four uninstaller messages, and row 1 of each export,
// import and list table.
std::vector<Text> UkrainianTexts()
{
    std::vector<Text> all;
    for (const TSlotText& row : UkrTexts.Slots)
        all.push_back({"program slot " + std::to_string(row.Slot), row.Text});
    const std::vector<const std::string*> entries = EntriesOf(UkrSetupText);
    for (std::size_t i = 0; i < entries.size(); ++i)
        all.push_back({"setup entry " + std::to_string(i), *entries[i]});
    const TUninstText& uninst = UninstText(langUkrainian);
    for (const std::string* t : {&uninst.AskRemove, &uninst.AskCfg, &uninst.Done, &uninst.Failed})
        all.push_back({"uninstaller", *t});
    // Row 1 of these tables is the Ukrainian one, as their rows run Russian, Ukrainian, English.
    for (const char* t : CsvExportTexts[1]) all.push_back({"CSV export", t});
    for (const char* t : TxtExportTexts[1]) all.push_back({"TXT export", t});
    for (const char* t : CsvImportTexts[1]) all.push_back({"CSV import", t});
    for (const char* t : ListReportTexts[1]) all.push_back({"printed list", t});
    return all;
}

// Each text is searched for each stem as raw bytes, so a stem matches every ending that follows
// it; "папки" contains "папк". find is case-sensitive, so capitalised and upper-case forms need
// rules of their own, as does a form whose stem changes.
TEST(UkrainianWords, OneWordForOneThing)
{
    struct Rule {
        const char* stem;  // any form of the word
        const char* use;
    };
    const std::vector<Rule> rules = {
        {"папк", "тека"}, {"Папк", "Тека"}, {"ПАПК", "ТЕКА"}, {"папц", "теці"},
        {"Оберіть", "Виберіть"}, {"оберіть", "виберіть"},
        {"за замовчуванням", "типовий"},
    };
    const std::vector<Text> texts = UkrainianTexts();
    // Guards the check against passing on nothing, for example if a table or the slot list came
    // back empty.
    EXPECT_GT(texts.size(), 250u);
    for (const Text& t : texts)
        for (const Rule& r : rules)
            EXPECT_EQ(t.text.find(r.stem), std::string::npos) << t.where << " says \"" << r.stem << "\", not \""
                                                               << r.use << "\": " << t.text;
}

} // namespace
