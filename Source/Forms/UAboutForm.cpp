#include "UAboutForm.h"

#include "UCardinalDate.h"
#include "UContacts.h"
#include "UDateTime.h"
#include "UDialogBand.h"
#include "UException.h"
#include "UExeFile.h"
#include "UImage.h"
#include "ULeftOverhang.h"
#include "UMessages.h"
#include "UProgOptions.h"
#include "UQtText.h"
#include "UStoreMessages.h"
#include "UStringUtils.h"
#include "UTextConst.h"
#include "UVersion.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdint>

namespace tv {

namespace {

// The dialog's client size in pixels; LbVersion and LbCopyright span it less TextLeft on each
// side, 253 - 2 * 12 = 229 pixels.
constexpr int ClientWidth = 253;
// Where the labels' texts start.
constexpr int TextLeft = 12;
constexpr int ClientHeight = 180;
// How long StopVersionTest waits for the worker thread to end before leaving it.
constexpr unsigned long StopWaitMs = 3000;

// "www.example.org" and "tarnovell@example.org", scrambled.
constexpr std::uint8_t WebCaptionBytes[] = {0x76, 0x75, 0x74, 0x2A, 0x60, 0x7E, 0x66, 0x65,
                                            0x79, 0x66, 0x6E, 0x22, 0x62, 0x7C, 0x68};
constexpr std::uint8_t MailBytes[] = {0x75, 0x63, 0x71, 0x6A, 0x6A, 0x70, 0x62, 0x64, 0x65, 0x4A, 0x6E,
                                      0x74, 0x6C, 0x63, 0x7F, 0x7C, 0x74, 0x3C, 0x7C, 0x66, 0x72};

// Shared at namespace scope; the constructor attaches it to this dialog's Image.
TUnitGradienter AboutGradienter;

// The product version stored in the running executable's file; CheckNewVersion compares it with
// the stored last version and LbMailClick puts it in the subject.
std::string OwnVersion() { return GetProductVersion(ExeFileName()); }

// The label's text starts at left; the label reaches left of it as far as
// the letters of its text draw.
void ReachLeft(QLabel* label, int left)
{
    // Overhang is how far the text's glyphs draw left of where the text starts. The label's left
    // edge moves left by that much and a left margin of the same size keeps the text's start at
    // left, while the right edge stays. Example: a label at x 12, width 229 (right edge 241) with
    // overhang 2 becomes x 10, width 231, margin 2.
    const int overhang = LeftOverhang(label->font(), label->text());
    const int right = label->x() + label->width();
    label->setContentsMargins(overhang, 0, 0, 0);
    label->setGeometry(left - overhang, label->y(), right - left + overhang, label->height());
}

} // namespace

// The caption is unscrambled only when asked for; LbAddr shows it.
std::string MakerWebCaption() { return UnscrambleText(WebCaptionBytes, sizeof WebCaptionBytes); }

// LbMail shows this text, and LbMailClick hands the same scrambled bytes to SendMail.
std::string MakerMailAddress() { return UnscrambleText(MailBytes, sizeof MailBytes); }

// A plain-text label underlined in the palette's link colour with a hand cursor; it emits Click
// like a button.
TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    setPalette(pal);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Click fires only when the left button is released inside the label, so a press dragged out
    // of it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
}

TVersionTestThread::TVersionTestThread(const std::string& address, QObject* parent)
    : QThread(parent), FAddress(address)
{
}

// Runs on the worker thread, so its result reaches the dialog only through the Checked signal.
void TVersionTestThread::run()
{
    TVersionCheckResult result;
    try {
        TVersionTest test(FAddress);
        result.Tested = test.Tested();
        result.CheckedAt = Now();
        result.NewVersionAvailable = test.NewVersionAvailable();
        // NewVersion is read only when one is available, and stays default otherwise.
        if (result.NewVersionAvailable) result.NewVersion = test.GetNewVersion();
    } catch (...) {
        // A failed check stores nothing; the next start tries again.
        result = TVersionCheckResult();
    }
    // Emitted also after a failure, with a default-constructed result.
    emit Checked(result);
}

TFormAbout::TFormAbout(TProgOptions* options, QWidget* parent, const std::string& versionAddress)
    : QDialog(parent, FixedDialogFlags),
      FOptions(options),
      FVersionAddress(versionAddress)
{
    SetupFixedDialog(this, "FormAbout", ClientWidth, ClientHeight, true);
    AddDialogBand(this, Image, Bevel);

    LbVersion = new QLabel(this);
    LbVersion->setObjectName("LbVersion");
    LbVersion->setGeometry(TextLeft, 12, ClientWidth - 2 * TextLeft, 17);
    LbVersion->setTextFormat(Qt::PlainText);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(12);
    LbVersion->setFont(bold);
    LbCopyright = new QLabel(this);
    LbCopyright->setObjectName("LbCopyright");
    LbCopyright->setGeometry(TextLeft, 34, ClientWidth - 2 * TextLeft, 30);
    LbCopyright->setTextFormat(Qt::PlainText);
    LbCopyright->setWordWrap(true);
    LbCopyright->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LbAddr = new TLinkLabel(this);
    LbAddr->setObjectName("LbAddr");
    LbAddr->move(TextLeft, 74);
    LbMail = new TLinkLabel(this);
    LbMail->setObjectName("LbMail");
    LbMail->move(TextLeft, 104);
    LbNewVersion = new QLabel(this);
    LbNewVersion->setObjectName("LbNewVersion");
    LbNewVersion->setTextFormat(Qt::PlainText);
    LbNewVersion->setAlignment(Qt::AlignCenter);
    LbNewVersion->setWordWrap(true);
    SetAlertColor(LbNewVersion);

    // The button is made as part of the dialog band added above.
    BtnOK = AddBandButton(this, "BtnOK", 88);
    BtnOK->setDefault(true);
    BtnOK->setText("OK");
    connect(BtnOK, &QPushButton::clicked, this, &TFormAbout::BtnOKClick);
    connect(LbAddr, &TLinkLabel::Click, this, &TFormAbout::LbAddrClick);
    connect(LbMail, &TLinkLabel::Click, this, &TFormAbout::LbMailClick);
    // A running check is then stopped when the application quits, not only when the dialog is
    // destroyed; without an application object there is nothing to connect to.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &TFormAbout::StopVersionTest);

    AboutGradienter.Attach(this, Image);
    // Called last because it uses every label made above and starts the version check.
    FormCreate();
}

TFormAbout::~TFormAbout() { StopVersionTest(); }

void TFormAbout::FormCreate()
{
    // Each link is first made exactly as wide as its text plus 2 pixels and a line plus 3 pixels
    // high, and ReachLeft then widens it by the text's overhang.
    LbAddr->setText(ToQ(MakerWebCaption()));
    LbMail->setText(ToQ(MakerMailAddress()));
    for (QLabel* link : {static_cast<QLabel*>(LbAddr), static_cast<QLabel*>(LbMail)}) {
        link->setContentsMargins(0, 0, 0, 0);
        link->setGeometry(TextLeft, link->y(), link->fontMetrics().horizontalAdvance(link->text()) + 2,
                          link->fontMetrics().height() + 3);
        ReachLeft(link, TextLeft);
    }
    LbCopyright->setText(ToQ(GetLegalCopyright(ExeFileName())));
    ReachLeft(LbCopyright, TextLeft);
    // The note stands 2 pixels right of LbAddr and ends 2 pixels short of the client's right edge,
    // reaching 8 pixels above and below LbAddr. Example: LbAddr at x 12 with width 100 gives left
    // 114 and width 253 - 114 - 2 = 137.
    const int left = LbAddr->x() + LbAddr->width() + 2;
    LbNewVersion->setGeometry(left, LbAddr->y() - 8, ClientWidth - left - 2, LbAddr->height() + 16);
    ApplyLanguage();
    StartVersionTest();
}

// When called while the dialog is visible, it also rewrites the new-version note in the current
// language.
void TFormAbout::ApplyLanguage()
{
    setWindowTitle(ToQ(TextTable[SlotAboutCaption]));
    BtnOK->setToolTip(ToQ(TextTable[SlotAboutCloseHint]));
    LbAddr->setToolTip(ToQ(TextTable[SlotVisitSiteHint]));
    LbMail->setToolTip(ToQ(TextTable[SlotSupportHint]));
    LbVersion->setText(ToQ(TextTable[SlotVersionPrefix] + OwnVersion()));
    ReachLeft(LbVersion, TextLeft);
    if (isVisible()) FormShow();
}

void TFormAbout::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// The note is empty unless CheckNewVersion found a newer stored version.
void TFormAbout::FormShow() { LbNewVersion->setText(FNewVersion ? ToQ(TextTable[SlotNewVersion]) : QString()); }

// Closes the dialog with result 1.
void TFormAbout::BtnOKClick() { done(1); }

void TFormAbout::LbAddrClick()
{
    OpenScrambledAddress(TextTable.SiteAddressBytes.data(), TextTable.SiteAddressBytes.size(), std::string());
}

void TFormAbout::LbMailClick()
{
    // The subject is filled with the running version and today's date in the language's date
    // format.
    const std::string subject =
        FormatText(TextTable[SlotSupportSubject], {OwnVersion(), DateToStr(Date(), TextTable.LangFormatSettings)});
    // When sending fails, only a one-button warning is shown.
    if (!SendMail(MailBytes, sizeof MailBytes, subject, TextTable[SlotSupportBody]))
        ShowOneButton(TextTable[SlotSendFailed], TextTable[SlotSendingCaption], MB_ICONEXCLAMATION);
}

void TFormAbout::CheckNewVersion()
{
    const std::string last = FOptions->GetLastVersion();
    // An empty stored version means none is known, so there is no note. A stored version equal to
    // the running one gives no note either, and any other stored version does.
    FNewVersion = !last.empty() && last != OwnVersion();
    if (isVisible()) FormShow();
}

void TFormAbout::StartVersionTest()
{
    TV_ASSERT(FOptions != nullptr, "ProgOptions must be assigned");
    CheckNewVersion();
    // CheckNewVersion runs first, so a stored result shows even when no new check is due.
    if (Now() <= IncOneMonth(FOptions->GetTestDate())) return;
    auto* thread = new TVersionTestThread(FVersionAddress);
    // The queued connection makes VersionChecked run in the dialog's thread, and deleteLater frees
    // the thread object once it finishes.
    connect(thread, &TVersionTestThread::Checked, this, &TFormAbout::VersionChecked, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    FThread = thread;
    thread->start();
}

void TFormAbout::VersionChecked(const TVersionCheckResult& result)
{
    // The test date is stored only after a real test, and the last version is overwritten only
    // when a new one was found.
    if (result.Tested) FOptions->SetTestDate(result.CheckedAt);
    if (result.NewVersionAvailable) FOptions->SetLastVersion(result.NewVersion);
    CheckNewVersion();
}

void TFormAbout::StopVersionTest()
{
    // FThread is cleared first, so a second call, such as the destructor after aboutToQuit,
    // returns at once. Disconnecting keeps a queued Checked from reaching this dialog. The thread
    // is deleted only if it ends within StopWaitMs.
    TVersionTestThread* thread = FThread;
    if (!thread) return;
    FThread = nullptr;
    disconnect(thread, nullptr, this, nullptr);
    thread->quit();
    if (thread->wait(StopWaitMs))
        delete thread;
}

} // namespace tv
