/*
 * Shows a modal prompt asking whether an existing file may be replaced while files are written.
 * CanWriteFile asks only when the file exists. It remembers a Yes to all or No to all answer in
 * FGroupMode until ResetGroupMode clears it. SetConfirmTexts fills the st strings from the setup
 * language, and FormCreate asserts they are set before the form is built. ApplyTexts copies them
 * into the captions again on every show and every prompt, so a language change made after
 * construction still reaches the dialog.
 */
#include "UConfirm.h"

#include "UDialogBand.h"
#include "UException.h"
#include "UImage.h"
#include "ULabelHeight.h"
#include "UQtText.h"
#include "UShortenPath.h"
#include "UTextIntface.h"

#include <QLabel>
#include <QPushButton>

#include <filesystem>

namespace tv {

std::string stConfirmFormCaption;
std::string stFileExists;
std::string stReplaceQuestion;
std::string stBtnYes;
std::string stBtnYesToAll;
std::string stBtnNo;
std::string stBtnNoToAll;

TConfirmForm* ConfirmForm = nullptr;

// Called from the main form's SetLanguage, so the prompt follows each language change.
void SetConfirmTexts(const TSetupText& text)
{
    stConfirmFormCaption = text.ConfirmCaption;
    stFileExists = text.FileExists;
    stReplaceQuestion = text.ReplaceQuestion;
    stBtnYes = text.BtnYes;
    stBtnYesToAll = text.BtnYesToAll;
    stBtnNo = text.BtnNo;
    stBtnNoToAll = text.BtnNoToAll;
}

namespace {

constexpr int ClientWidth = 372;
constexpr int ClientHeight = 202;
constexpr int ButtonTop = 169;
constexpr int QuestionHeight = 41;

TUnitGradienter ConfirmGradienter;

} // namespace

TConfirmForm::TConfirmForm(QWidget* parent) : QDialog(parent, FixedDialogFlags)
{
    SetupFixedDialog(this, "ConfirmForm", ClientWidth, ClientHeight, true);
    LbQuestion = new QLabel(this);
    LbQuestion->setObjectName("LbQuestion");
    LbQuestion->setGeometry(24, 24, 330, QuestionHeight);
    LbQuestion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LbQuestion->setTextFormat(Qt::PlainText);
    AddDialogBand(this, Image, Bevel);
    // The buttons run 16–86, 92–182, 188–258 and 264–354 px, leaving 6 px between neighbours. Each
    // one ends exec with its own result code.
    BtnYes = AddButton("BtnYes", 16, 70, mrYes);
    BtnYesToAll = AddButton("BtnYesToAll", 92, 90, mrYesToAll);
    BtnNo = AddButton("BtnNo", 188, 70, mrNo);
    BtnNoToAll = AddButton("BtnNoToAll", 264, 90, mrNoToAll);
    ConfirmGradienter.Attach(this, Image);
    FormCreate();
}

QPushButton* TConfirmForm::AddButton(const char* name, int left, int width, int result)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setGeometry(left, ButtonTop, width, 25);
    // Without this a focused button would become the dialog's default, and Enter would choose
    // whichever answer had focus.
    button->setAutoDefault(false);
    // The result is captured by value, so exec returns the code of the button that was pressed.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void TConfirmForm::FormCreate()
{
    // 0 asks for each file, 1 writes every following file, and 2 skips every following existing
    // file.
    FGroupMode = 0;
    TV_ASSERT(!stConfirmFormCaption.empty(), "Not Assigned stConfirmFormCaption");
    TV_ASSERT(!stFileExists.empty(), "Not Assigned stFileExists");
    TV_ASSERT(!stReplaceQuestion.empty(), "Not Assigned stReplaceQuestion");
    TV_ASSERT(!stBtnYes.empty(), "Not Assigned stBtnYes");
    TV_ASSERT(!stBtnYesToAll.empty(), "Not Assigned stBtnYesToAll");
    TV_ASSERT(!stBtnNo.empty(), "Not Assigned stBtnNo");
    TV_ASSERT(!stBtnNoToAll.empty(), "Not Assigned stBtnNoToAll");
    ApplyTexts();
}

void TConfirmForm::showEvent(QShowEvent* event)
{
    ApplyTexts();
    QDialog::showEvent(event);
}

void TConfirmForm::ApplyTexts()
{
    setWindowTitle(ToQ(stConfirmFormCaption));
    BtnYes->setText(ToQ(stBtnYes));
    BtnYesToAll->setText(ToQ(stBtnYesToAll));
    BtnNo->setText(ToQ(stBtnNo));
    BtnNoToAll->setText(ToQ(stBtnNoToAll));
    // The notice, a file and the question, in three lines, the box as high
    // as they take.
    const QString question = ToQ(stFileExists + "\n/\n" + stReplaceQuestion);
    // The middle line is a single slash, so the box is as high as three lines of notice and
    // question in the current language, and never less than QuestionHeight (41).
    LbQuestion->resize(LbQuestion->width(), LabelHeight(*LbQuestion, {question}, QuestionHeight));
}

void TConfirmForm::ResetGroupMode() { FGroupMode = 0; }

bool TConfirmForm::CanWriteFile(const std::string& fileName)
{
    std::error_code ec;
    // A missing file, or an error while checking (exists then returns false and sets ec), is
    // written without asking. Yes to all skips the check as well.
    if (FGroupMode == 1 || !std::filesystem::exists(fileName, ec))
        return true;
    if (FGroupMode == 2)
        return false;
    TV_ASSERT(FGroupMode == 0, "Strange Group Mode Value");
    // The path is shortened in the question's font of the current language,
    // a pixel inside each side: the centred line's advances have fractions.
    ApplyTexts();
    // The label is 330 px wide, so the path is fitted into 328 px.
    const std::string shortName = ShortenPath(fileName, LbQuestion->font(), LbQuestion->width() - 2);
    LbQuestion->setText(ToQ(stFileExists + "\n" + shortName + "\n" + stReplaceQuestion));
    // Any result other than the four buttons, such as closing the dialog from its title bar,
    // counts as a refusal.
    switch (exec()) {
    case mrYes:
        return true;
    case mrYesToAll:
        FGroupMode = 1;
        return true;
    case mrNoToAll:
        FGroupMode = 2;
        return false;
    default:
        return false;
    }
}

} // namespace tv
