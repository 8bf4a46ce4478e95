/*
 * Implements the setup wizard window. Four pages (language, licence, folder, summary) share one
 * window: the constructor creates every control once, and ShowPage shows one page's controls from
 * the PagesOf table and hides the rest. SetLanguage switches SetupText, refills every caption,
 * then FitLabels resizes the labels and places the current page again. Next on the summary page
 * runs Install, which hands the choices to FInstallation and reports the outcome. Closing the
 * window stores ProgramToRun when a successful install and CbExec both allow it. AddLine and
 * SetLine write numbered lines into the progress memo, and CanWriteFile passes its question to
 * ConfirmForm.
 */
#include "USetupMainForm.h"

#include "UCarried.h"
#include "UConfirm.h"
#include "UDialogBand.h"
#include "UException.h"
#include "UExeFile.h"
#include "UImage.h"
#include "UJpegImage.h"
#include "ULabelHeight.h"
#include "ULeftOverhang.h"
#include "UNamSelDir.h"
#include "UQtText.h"
#include "USetupTextConst.h"
#include "UShell.h"
#include "UTranspCheckBox.h"
#include "UVersion.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace tv {

// The destructor clears this pointer when it points at the form being destroyed.
TMainFormSetup* MainFormSetup = nullptr;
// Set only by a successful install. FormClose then keeps it only if CbExec is checked.
bool RunAfterSetup = false;
std::string ProgramToRun;

namespace {

constexpr int ClientWidth = 600;
constexpr int ClientHeight = 392;
constexpr int BandHeight = 48;
// The x of the column that every page control and label starts at.
constexpr int Left = 260;
constexpr int CheckBoxWidth = 281;

// The labels stand on the picture's page, 321 px wide like the memos, as
// high as their texts take at the window's size: a longer line wraps. The
// description and the bottom hint hold at least two lines; the bottom hint
// grows upwards and ends above the band.
constexpr int Room = 321;
// The smallest height of the description and the bottom hint.
constexpr int TwoLines = 26;
// The bottom hint's highest top. FitLabels moves it up when it is tall enough to reach the bevel.
constexpr int CompleteTop = 306;

TUnitGradienter SetupGradienter;

// "/opt" becomes "/opt/", "" becomes "/", and "/opt/" stays unchanged.
std::string WithDelimiter(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

QLabel* AddLabel(QWidget* form, const char* name, int top)
{
    auto* label = new QLabel(form);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    // Every label starts Room wide and TwoLines high. FitLabels gives it its real size once its
    // text is set.
    label->setGeometry(Left, top, Room, TwoLines);
    return label;
}

QCheckBox* AddCheckBox(QWidget* form, const char* name, int top)
{
    auto* box = new QCheckBox(form);
    box->setObjectName(name);
    box->setGeometry(Left, top, CheckBoxWidth, 17);
    // Boxes start checked, so the menu group, the desktop link and running the program are all on
    // by default.
    box->setChecked(true);
    QPalette white = box->palette();
    white.setColor(QPalette::Window, Qt::white);
    box->setPalette(white);
    box->setBackgroundRole(QPalette::Window);
    box->setAutoFillBackground(true);
    return box;
}

QPlainTextEdit* AddMemo(QWidget* form, const char* name, int top, int height, bool wrap)
{
    auto* memo = new QPlainTextEdit(form);
    memo->setObjectName(name);
    memo->setGeometry(Left, top, 321, height);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    return memo;
}

QPushButton* AddButton(QWidget* form, const char* name, int left, int top)
{
    auto* button = new QPushButton(form);
    button->setObjectName(name);
    button->setGeometry(left, top, 75, 25);
    return button;
}

// The folder the text of the folder field means, with its delimiter: "~"
// stands for the home folder, a relative path lies in the current folder,
// and an empty text means the setup program's own folder.
std::string InstallFolderOf(const QString& fieldText)
{
    // Only "~" alone or "~/" is expanded; "~bob" is taken as a relative name in the current
    // folder. With current folder "/tmp", "a/../b" gives "/tmp/b/".
    QString text = fieldText.trimmed();
    if (text.isEmpty())
        return WithDelimiter(QFileInfo(QString::fromStdString(ExeFileName())).absolutePath().toStdString());
    if (text == "~" || text.startsWith("~/"))
        text = QDir::homePath() + text.mid(1);
    return WithDelimiter(QDir::cleanPath(QDir::current().absoluteFilePath(text)).toStdString());
}

// The label as high as its texts take, at least height.
void FitHeight(QLabel* label, const QStringList& texts, int height = 0)
{
    // The height is measured at the label's width before this call, which FitLabels has already
    // set back to Room.
    label->resize(Room, LabelHeight(*label, texts, height));
}

// The label as wide as its widest text, within the column, and as high as
// its texts take.
void FitLabel(QLabel* label, const QStringList& texts)
{
    const QFontMetricsF metrics(label->font());
    double widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text).width());
    // A widest line of 180.3 px gives 182 px. A 400 px line is capped at 321, and word wrap then
    // makes the label taller.
    label->resize(std::min(Room, int(std::ceil(widest)) + 1), 1);
    label->resize(label->width(), LabelHeight(*label, texts, 0));
}

// The label's text starts at the column; the label reaches left of it as far
// as the letters of its texts draw.
void ReachLeft(QLabel* label, const QStringList& texts)
{
    const int overhang = LeftOverhang(label->font(), texts.join(QString()));
    label->setContentsMargins(overhang, 0, 0, 0);
    // With an overhang of 2 the label starts at x 258 and is 2 px wider, and the margin of 2 keeps
    // its text at 260.
    label->setGeometry(Left - overhang, label->y(), label->width() + overhang, label->height());
}

void Place(QWidget* control, int top)
{
    control->move(control->x(), top);
    control->show();
}

int Bottom(const QWidget* control) { return control->y() + control->height(); }

// A control of a page: its top and, when it is not 0, its height there.
struct TPlace {
    QWidget* Control;
    int Top;
    int Height = 0;
};

// A page: the bottom hint, the caption of Next, whether Back is offered
// and the page's own controls.
struct TPage {
    TSetupPage Page;
    // Member pointers are read from SetupText when the page is shown, so a language change still
    // gives the current captions.
    std::string TSetupText::*Hint;
    std::string TSetupText::*Next;
    bool Back;
    // Listed top to bottom; PlacePage relies on that order.
    std::vector<TPlace> Places;
};

// Made on each use: the check boxes are replaced after the form is built.
std::vector<TPage> PagesOf(const TMainFormSetup& f)
{
    using T = TSetupText;
    // The pointers are read here on each call, which is why the replaced check boxes are found.
    return {
        {pageLang, &T::HintNext, &T::BtnNext, false, {{f.LbLang, 120}, {f.ComboBoxLang, 135}}},
        {pageLicense, &T::HintAgree, &T::BtnAgree, true, {{f.LbLicense, 90}, {f.MemoLicense, 105, 190}}},
        {pagePath, &T::HintNext, &T::BtnNext, true,
         {{f.LbPath, 100}, {f.EditPath, 115}, {f.BtnBrowse, 113}, {f.CbMenu, 180}, {f.CbDesktop, 205}}},
        {pageSummary, &T::HintInstall, &T::BtnInstall, true,
         {{f.LbProgress, 90}, {f.MemoProgress, 105, 170}, {f.CbExec, 280}}},
    };
}

// Places a page's controls at their tops below the description, moved as
// the labels' heights and the bottom hint ask.
void PlacePage(const std::vector<TPlace>& places, const QLabel* descript, const QLabel* complete)
{
    // Top down: a control stands below the label above it, and those after
    // it move as far; a memo takes the move from its height.
    int shift = 0;
    const QLabel* above = descript;
    for (const TPlace& place : places) {
        Place(place.Control, place.Top + shift);
        if (place.Height > 0)
            place.Control->resize(place.Control->width(), place.Height);
        // Only a label pushes the control below it, because above is null after any other control.
        // For example, BtnBrowse is never pushed by EditPath.
        if (above && place.Control->y() < Bottom(above)) {
            const int move = Bottom(above) - place.Control->y();
            shift += move;
            place.Control->move(place.Control->x(), place.Control->y() + move);
            if (place.Height > 0) {
                // A memo keeps its bottom at Top + Height. If LbLicense ends at 116, the memo
                // moves 11 from 105 to 116 and shrinks from 190 to 179, so it still ends at 295.
                // Controls after it are then not shifted.
                place.Control->resize(place.Control->width(), place.Height - shift);
                shift = 0;
            }
        }
        above = qobject_cast<const QLabel*>(place.Control);
    }
    // Bottom up: the controls end above the bottom hint; a memo gives the
    // room from its height, another control moves up.
    int limit = complete->y() - 2;
    // Runs from the last control until one fits. If the hint is at 300, the limit is 298, and
    // CbExec at 280 with height 17 ends at 297, so the loop stops there.
    for (auto place = places.rbegin(); place != places.rend() && Bottom(place->Control) > limit; ++place) {
        QWidget* control = place->Control;
        if (place->Height > 0)
            control->resize(control->width(), limit - control->y());
        else
            control->move(control->x(), limit - control->height());
        limit = control->y() - 2;
    }
}

QPixmap WizardPicture()
{
    std::string data;
    // Without the carried picture the label gets a null pixmap and shows nothing.
    if (!ReadCarriedFile("JPEG", "WIZARD", data))
        return QPixmap();
    return QPixmap::fromImage(DecodeJpeg(data));
}

} // namespace

std::string DefaultFolderRoot()
{
    const QString home = QDir::homePath();
    // Falls back to the root folder when no home folder is known.
    return home.isEmpty() ? std::string("/") : WithDelimiter(home.toStdString());
}

int ExecProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait)
{
    if (!wait)
        return ShellStart(program, arguments) ? 0 : -1;
    QStringList args;
    for (const std::string& argument : arguments)
        args << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), args);
    if (!process.waitForStarted())
        return -1;
    // Waits with no time limit.
    process.waitForFinished(-1);
    return process.exitCode();
}

TMainFormSetup::TMainFormSetup(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FInstallation(*this)
{
    setObjectName("MainFormSetup");
    QFont f = font();
    // The 11 px font is set before any label is created or measured.
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(ClientWidth, ClientHeight);

    Image = new QLabel(this);
    Image->setObjectName("Image");
    Image->setGeometry(0, -6, 600, 350);
    Image->setPixmap(WizardPicture());
    ImageBott = new TImage(this);
    ImageBott->setObjectName("ImageBott");
    ImageBott->setGeometry(0, ClientHeight - BandHeight, ClientWidth, BandHeight);
    Bevel = new QFrame(this);
    Bevel->setObjectName("Bevel");
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    // Sits just above the bottom band, at 392 − 48 − 2 = 342.
    Bevel->setGeometry(0, ClientHeight - BandHeight - 2, ClientWidth, 2);

    BtnBack = AddButton(this, "BtnBack", 344, 356);
    BtnNext = AddButton(this, "BtnNext", 425, 356);
    BtnCancel = AddButton(this, "BtnCancel", 506, 356);
    LbDescript = AddLabel(this, "LbDescript", 14);
    LbLang = AddLabel(this, "LbLang", 40);
    ComboBoxLang = new QComboBox(this);
    ComboBoxLang->setObjectName("ComboBoxLang");
    // The languages by their own names, in the order of ComboLangCodes.
    ComboBoxLang->addItems({"English", "Русский", "Українська"});
    ComboBoxLang->setGeometry(Left, 57, 224, 22);
    LbLicense = AddLabel(this, "LbLicense", 75);
    MemoLicense = AddMemo(this, "MemoLicense", 88, 32, true);
    LbPath = AddLabel(this, "LbPath", 154);
    EditPath = new QLineEdit(this);
    EditPath->setObjectName("EditPath");
    EditPath->setGeometry(Left, 170, 240, 21);
    BtnBrowse = AddButton(this, "BtnBrowse", 506, 168);
    CbMenu = AddCheckBox(this, "CbMenu", 213);
    CbDesktop = AddCheckBox(this, "CbDesktop", 230);
    LbProgress = AddLabel(this, "LbProgress", 252);
    MemoProgress = AddMemo(this, "MemoProgress", 268, 30, false);
    // A line wider than the memo brings a horizontal bar that shortens the
    // view after the line was added: follow the end then too.
    QScrollBar* memoBar = MemoProgress->verticalScrollBar();
    // Keeps the view at the last line whenever the scroll range changes.
    connect(memoBar, &QScrollBar::rangeChanged, memoBar, [memoBar](int, int maximum) { memoBar->setValue(maximum); });
    LbComplete = AddLabel(this, "LbComplete", CompleteTop);
    LbVersion = AddLabel(this, "LbVersion", 0);
    CbExec = AddCheckBox(this, "CbExec", 195);

    QWidget* order[] = {BtnBack, BtnNext, BtnCancel, ComboBoxLang, MemoLicense, EditPath,
                        BtnBrowse, CbMenu, CbDesktop, MemoProgress, CbExec};
    // Links each control to the next, so Tab walks the list in this order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // activated is emitted only on a user's choice, not on setCurrentIndex, so FormCreate calls
    // SetLanguage itself.
    connect(ComboBoxLang, &QComboBox::activated, this, &TMainFormSetup::ComboBoxLangSelect);
    connect(BtnNext, &QPushButton::clicked, this, &TMainFormSetup::BtnNextClick);
    connect(BtnBack, &QPushButton::clicked, this, &TMainFormSetup::BtnBackClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TMainFormSetup::BtnCancelClick);
    connect(BtnBrowse, &QPushButton::clicked, this, &TMainFormSetup::BtnBrowseClick);

    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    SetupGradienter.Attach(this, ImageBott);
    // Must be set before FormCreate, because SetLanguage shows it in LbVersion.
    FInstallation.ProductVersion = GetProductVersion(ExeFileName());
    FormCreate();
}

TMainFormSetup::~TMainFormSetup()
{
    if (MainFormSetup == this)
        MainFormSetup = nullptr;
}

void TMainFormSetup::FormCreate()
{
    FTotalSize = 0;
    // pageNone matches no page, so the FitLabels run inside SetLanguage places nothing before
    // ShowPage does.
    FPage = pageNone;
    FInstallPath.clear();
    // The boxes are replaced before SetLanguage so their captions go to the new boxes.
    ReplaceCheckBoxes();
    ComboBoxLang->setCurrentIndex(ComboLangIndex(langEnglish));
    SetLanguage(ComboLangIndex(langEnglish));
    // With home "/home/u" this gives "/home/u/Tarnovell".
    EditPath->setText(QString::fromStdString(DefaultFolderRoot() + "Tarnovell"));
    ShowPage(pageLang);
    BtnNext->setFocus();
}

void TMainFormSetup::ReplaceCheckBoxes()
{
    CbMenu = TTranspCheckBox::Create(this, CbMenu);
    CbDesktop = TTranspCheckBox::Create(this, CbDesktop);
}

void TMainFormSetup::SetLanguage(int index)
{
    // ERangeError is thrown for -1 or any index past the last language code.
    if (index < 0 || static_cast<std::size_t>(index) >= ComboLangCodes.size())
        throw ERangeError();
    // Switches SetupText. Every text read below comes from the new language.
    SetLangText(ComboLangCodes[static_cast<std::size_t>(index)]);
    const TSetupText& t = SetupText;
    setWindowTitle(ToQ(t.Caption));
    SetLabel(LbVersion, t.Version + " " + FInstallation.ProductVersion);
    SetLabel(LbDescript, t.Descript);
    SetLabel(LbLang, t.LangPrompt);
    SetLabel(LbLicense, t.LicensePrompt);
    MemoLicense->setPlainText(ToQ(t.LicenseText));
    SetLabel(LbPath, t.PathPrompt);
    CbDesktop->setText(ToQ(t.CbDesktop));
    CbMenu->setText(ToQ(t.CbMenu));
    CbExec->setText(ToQ(t.CbExec));
    BtnNext->setText(ToQ(t.BtnNext));
    BtnBack->setText(ToQ(t.BtnBack));
    BtnCancel->setText(ToQ(t.BtnCancel));
    BtnBrowse->setText(ToQ(t.BtnBrowse));
    // HintNext is the language page's hint, and this combo appears only on that page.
    SetLabel(LbComplete, t.HintNext);
    SetConfirmTexts(t);
    // Runs last, because it measures the texts set above.
    FitLabels();
}

void TMainFormSetup::FitLabels()
{
    const TSetupText& t = SetupText;
    const QStringList progress = {ToQ(t.SummaryCaption), ToQ(t.ProgressCaption)};
    // Collects every text LbComplete can show, so its height fits each of them.
    QStringList hints;
    for (const std::string* hint :
         {&t.HintNext, &t.HintAgree, &t.HintInstall, &t.Installing, &t.InstallOk, &t.InstallErrors, &t.MsgPercentPath})
        hints << ToQ(*hint);
    for (QLabel* label : {LbVersion, LbDescript, LbLang, LbLicense, LbPath, LbProgress, LbComplete}) {
        // Undoes an earlier ReachLeft first. Without this the overhang would be added again on
        // each language change.
        label->setContentsMargins(0, 0, 0, 0);
        label->setGeometry(Left, label->y(), Room, label->height());
    }
    for (QLabel* label : {LbVersion, LbLang, LbLicense, LbPath})
        FitLabel(label, {label->text()});
    FitLabel(LbProgress, progress);
    // The version stands alone above the description: as high as its line,
    // so its text is not clipped to the label.
    LbVersion->resize(LbVersion->width(),
                      std::max(LbVersion->height(), int(std::ceil(QFontMetricsF(LbVersion->font()).height()))));
    FitHeight(LbDescript, {ToQ(t.Descript)}, TwoLines);
    FitHeight(LbComplete, hints, TwoLines);
    // Keeps the bottom hint ending at the bevel. A 40 px hint gives min(306, 342 − 40) = 302.
    LbComplete->move(Left, std::min(CompleteTop, Bevel->y() - LbComplete->height()));
    for (QLabel* label : {LbVersion, LbLang, LbLicense, LbPath})
        ReachLeft(label, {label->text()});
    ReachLeft(LbProgress, progress);
    ReachLeft(LbDescript, {ToQ(t.Descript)});
    ReachLeft(LbComplete, hints);
    // A check box as wide as its caption needs, within the window.
    for (QCheckBox* box : {CbMenu, CbDesktop, CbExec})
        box->resize(std::clamp(box->sizeHint().width(), CheckBoxWidth, ClientWidth - Left), box->height());
    const std::vector<TPage> pages = PagesOf(*this);
    // Places the current page again, since the labels' heights may have changed. On pageNone no
    // page matches.
    for (const TPage& p : pages)
        if (p.Page == FPage)
            PlacePage(p.Places, LbDescript, LbComplete);
}

void TMainFormSetup::SetLabel(QLabel* label, const std::string& text)
{
    label->setText(ToQ(text));
}

void TMainFormSetup::ComboBoxLangSelect(int index) { SetLanguage(index); }

void TMainFormSetup::ShowPage(TSetupPage page)
{
    const std::vector<TPage> pages = PagesOf(*this);
    const auto shown = std::find_if(pages.begin(), pages.end(), [page](const TPage& p) { return p.Page == page; });
    TV_ASSERT(shown != pages.end(), "Strange Page Value");
    Place(LbVersion, 25);
    // The description starts at 38, or lower if the version label reaches further down.
    Place(LbDescript, std::max(38, Bottom(LbVersion)));
    PlacePage(shown->Places, LbDescript, LbComplete);
    for (auto p = pages.begin(); p != pages.end(); ++p)
        if (p != shown)
            for (const TPlace& place : p->Places)
                place.Control->hide();
    // Undoes the centred alignment that Install sets.
    LbComplete->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetLabel(LbComplete, SetupText.*shown->Hint);
    BtnNext->setText(ToQ(SetupText.*shown->Next));
    BtnNext->show();
    BtnBack->setVisible(shown->Back);
    BtnCancel->setText(ToQ(SetupText.BtnCancel));
    if (page == pageSummary) {
        SetLabel(LbProgress, SetupText.SummaryCaption);
        // Refilled on every visit, so changes made on earlier pages appear in the summary.
        FillSummary();
    }
    FPage = page;
}

void TMainFormSetup::ShowInstallEnd(bool ok)
{
    SetLabel(LbComplete, ok ? SetupText.InstallOk : SetupText.InstallErrors);
    BtnCancel->setText(ToQ(SetupText.BtnExit));
    // After a failure the user may go back or run the steps again.
    BtnNext->setVisible(!ok);
    BtnBack->setVisible(!ok);
    if (ok)
        RunAfterSetup = true;
}

void TMainFormSetup::FillSummary()
{
    MemoProgress->clear();
    const TSetupText& t = SetupText;
    AddLine(t.SumLang);
    AddLine("    " + ComboBoxLang->currentText().toStdString());
    // The path is updated before it is shown, so the memo shows the folder Install will use.
    UpdateInstallPath();
    AddLine(t.SumPath);
    AddLine("    \"" + FInstallPath + "\"");
    AddLine(CbMenu->text().toStdString());
    // false reads NoYes[0], true reads NoYes[1].
    AddLine("    " + t.NoYes[CbMenu->isChecked()]);
    AddLine(CbDesktop->text().toStdString());
    AddLine("    " + t.NoYes[CbDesktop->isChecked()]);
    AddLine("");
}

void TMainFormSetup::UpdateInstallPath() { FInstallPath = InstallFolderOf(EditPath->text()); }

void TMainFormSetup::BtnNextClick()
{
    if (FPage == pageSummary)
        Install();
    else if (FPage >= pageLang && (FPage != pagePath || PathAccepted()))
        ShowPage(static_cast<TSetupPage>(FPage + 1));
}

void TMainFormSetup::BtnBackClick()
{
    if (FPage > pageLang)
        ShowPage(static_cast<TSetupPage>(FPage - 1));
}

bool TMainFormSetup::PathAccepted()
{
    // Desktop launchers cannot start a program from such a folder.
    UpdateInstallPath();
    // For example, "/opt/100%/" is refused: the reason goes to the bottom hint and focus goes back
    // to the field.
    if (FInstallPath.find('%') == std::string::npos)
        return true;
    SetLabel(LbComplete, SetupText.MsgPercentPath);
    EditPath->setFocus();
    return false;
}

void TMainFormSetup::BtnCancelClick() { close(); }

void TMainFormSetup::BtnBrowseClick()
{
    std::string folder = InstallFolderOf(EditPath->text());
    const std::string tail = "/tarnovell/";
    if (folder.size() >= tail.size() &&
        QString::fromStdString(folder.substr(folder.size() - tail.size())).compare(QString::fromStdString(tail),
                                                                                    Qt::CaseInsensitive) == 0)
        folder.erase(folder.size() - (tail.size() - 1));
    if (BrowseNamedDir("Tarnovell", folder, SetupText.BrowseCaption, SetupText.BtnCancel, "OK",
                       LbPath->text().toStdString()))
        EditPath->setText(QString::fromStdString(folder));
}

void TMainFormSetup::Install()
{
    SetLabel(LbProgress, SetupText.ProgressCaption);
    SetLabel(LbComplete, SetupText.Installing);
    LbComplete->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    BtnBack->hide();
    BtnNext->hide();
    BtnCancel->setText(ToQ(SetupText.BtnExit));
    // This also recomputes FInstallPath from the field, which the assertion below checks.
    FillSummary();
    TV_ASSERT(ConfirmForm != nullptr, "Not created ConfirmForm");
    ConfirmForm->ResetGroupMode();
    TV_ASSERT(!FInstallPath.empty(), "No Set Setup Path");

    TInstallChoice choice;
    choice.InstallPath = FInstallPath;
    choice.LangCode = ComboLangCodes[static_cast<std::size_t>(ComboBoxLang->currentIndex())];
    choice.MenuGroup = CbMenu->isChecked();
    choice.DesktopLink = CbDesktop->isChecked();
    FInstalling = true;
    // FInstalling makes closeEvent ignore close requests, and Cancel is disabled for the same
    // span.
    BtnCancel->setEnabled(false);
    bool ok = true;
    try {
        FInstallation.Install(choice);
    } catch (const std::exception&) {
        ok = false;
    }
    // Read after a failure as well.
    FTotalSize = FInstallation.TotalSize();
    FInstalling = false;
    BtnCancel->setEnabled(true);
    ShowInstallEnd(ok);
}

void TMainFormSetup::closeEvent(QCloseEvent* event)
{
    if (FInstalling) {
        // Ignored while Install runs, for example when a window close arrives through
        // ProcessMessages.
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TMainFormSetup::FormClose()
{
    RunAfterSetup = RunAfterSetup && CbExec->isChecked();
    if (RunAfterSetup)
        ProgramToRun = FInstallPath + ProgramFileName;
}

int TMainFormSetup::AddLine(const std::string& text)
{
    MemoProgress->appendPlainText(QString::fromStdString(text));
    ShowMemoEnd();
    // Returns the new line's index, which SetLine takes to rewrite that line later.
    return MemoProgress->document()->blockCount() - 1;
}

void TMainFormSetup::SetLine(int index, const std::string& text)
{
    QTextCursor cursor(MemoProgress->document()->findBlockByNumber(index));
    // Selects the line from its start to its end, so the insert replaces the whole line.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(text));
    ShowMemoEnd();
}

void TMainFormSetup::ShowMemoEnd()
{
    // Scrolls back to the start of the lines and down to the last one.
    MemoProgress->horizontalScrollBar()->setValue(0);
    MemoProgress->verticalScrollBar()->setValue(MemoProgress->verticalScrollBar()->maximum());
}

// ConfirmForm must already exist, because it is used without a check.
bool TMainFormSetup::CanWriteFile(const std::string& fileName) { return ConfirmForm->CanWriteFile(fileName); }

// Lets the window repaint and handle events while Install runs.
void TMainFormSetup::ProcessMessages() { QCoreApplication::processEvents(); }

} // namespace tv
