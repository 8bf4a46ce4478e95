/*
 * A modal message box with an icon, a word-wrapped plain-text label and one or two buttons, plus
 * helpers that break long texts to fit that label's width. The first box constructed registers
 * itself as FormMessageBox, and its destructor clears that. FitToMessageBox reads the registered
 * box's label font and width, so fitting needs a box to exist. ShowMessageBox shrinks the font
 * until the text fits, widens the label leftward for ink overhang, sets the buttons and icon from
 * the flags, centres the box and runs it. The result is 1 for the first button; it is 2 for the
 * second, for Escape in a two-button box, and for a closed box. TMessageBoxMessages forwards to
 * one given box.
 */
#include "UMessageBoxForm.h"

#include "UDialogBand.h"
#include "UException.h"
#include "UImage.h"
#include "ULeftOverhang.h"
#include "UQtText.h"
#include "UShortenPath.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tv {

TFormMessageBox* FormMessageBox = nullptr;

namespace {

// Fixed client size, icon place and text place, in pixels.
constexpr int ClientWidth = 364;
constexpr int ClientHeight = 142;
constexpr QRect IconPlace(12, 24, 48, 48);
// Where the text is laid out; the label reaches further left where a
// letter's ink does.
constexpr QRect QueryPlace(72, 8, 284, 86);
TUnitGradienter MessageBoxGradienter;

// Maps the icon bits to a standard pixmap. An unknown value clears known, so the caller shows no
// icon instead of the information pixmap returned alongside.
QStyle::StandardPixmap IconOfFlags(int icon, bool& known)
{
    known = true;
    switch (icon) {
    case MB_ICONSTOP: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONINFORMATION: return QStyle::SP_MessageBoxInformation;
    default: known = false; return QStyle::SP_MessageBoxInformation;
    }
}

// The font of the form at the largest pixel size, down to 8, at which the
// text, wrapped as the label wraps it, is as high as the label at most,
// with a pixel to spare for a descender the hinting lowers.
QFont QueryFont(const QFont& formFont, const QLabel& label, const QString& text)
{
    constexpr int SmallestPixels = 8;
    QFont font = formFont;
    const QRect room = label.contentsRect();
    // The bounding height is measured in a 100000-pixel-high box so it is never clipped, plus one
    // spare pixel. The loop below then lowers the size one pixel at a time.
    auto fits = [&](const QFont& f) {
        const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 100000),
                                                        int(label.alignment()) | Qt::TextWordWrap, text);
        return need.height() + 1 <= room.height();
    };
    while (font.pixelSize() > SmallestPixels && !fits(font))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace

TFormMessageBox::TFormMessageBox(QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
{
    SetupFixedDialog(this, "FormMessageBox", ClientWidth, ClientHeight, false);
    setModal(true);
    AddDialogBand(this, Image, Bevel);

    LbQuery = new QLabel(this);
    LbQuery->setObjectName("LbQuery");
    LbQuery->setGeometry(QueryPlace);
    LbQuery->setAlignment(Qt::AlignCenter);
    LbQuery->setWordWrap(true);
    LbQuery->setTextFormat(Qt::PlainText);

    ImageIcon = new QLabel(this);
    ImageIcon->setObjectName("ImageIcon");
    ImageIcon->setGeometry(IconPlace);
    ImageIcon->setAlignment(Qt::AlignCenter);

    // Offsets from the right and bottom edges, giving left 190 and 276. Btn1
    // sits a pixel lower than Btn2 (top 109 against 108) as the box was first
    // drawn; kept so that two-button boxes look as users know them.
    Btn1 = AddBandButton(this, "Btn1", ClientWidth - 190, ClientHeight - 109);
    Btn2 = AddBandButton(this, "Btn2", ClientWidth - 276, ClientHeight - 108);
    // Btn1 is given the first tab stop, matching its role as the default in two-button boxes.
    setTabOrder(Btn1, Btn2);
    connect(Btn1, &QPushButton::clicked, this, &TFormMessageBox::Btn1Click);
    connect(Btn2, &QPushButton::clicked, this, &TFormMessageBox::Btn2Click);

    MessageBoxGradienter.Attach(this, Image);
    // Only the first box registers, so a temporary box made while one is showing does not replace
    // the registered one.
    if (!FormMessageBox) FormMessageBox = this;
}

TFormMessageBox::~TFormMessageBox()
{
    if (FormMessageBox == this) FormMessageBox = nullptr;
}

int TFormMessageBox::ShowMessageBox(const std::string& text, const std::string& caption, int flags,
                                    const std::string& firstCaption, const std::string& firstHint,
                                    const std::string& secondCaption, const std::string& secondHint)
{
    // A box already showing cannot be reused, so a second box on the stack shows the message and
    // its result is passed back.
    if (isVisible()) {
        TFormMessageBox second(parentWidget());
        second.SetMainForm(FMainForm);
        return second.ShowMessageBox(text, caption, flags, firstCaption, firstHint, secondCaption, secondHint);
    }
    // A long text takes a smaller size rather than lose its first and last lines.
    const QString shown = ToQ(text);
    LbQuery->setFont(QueryFont(font(), *LbQuery, shown));
    // The text keeps its room; the label holds what its letters draw left of
    // it, up to the icon.
    const int overhang =
        std::min(LeftOverhang(LbQuery->font(), shown), QueryPlace.left() - IconPlace.left() - IconPlace.width());
    LbQuery->setContentsMargins(overhang, 0, 0, 0);
    LbQuery->setGeometry(QueryPlace.adjusted(-overhang, 0, 0, 0));
    LbQuery->setText(shown);
    setWindowTitle(ToQ(caption));

    // With two buttons, Btn1 answers 1 and Btn2 answers 2. Otherwise Btn1 is hidden, and Btn2, in
    // its usual place, carries the first caption and answers 1.
    if ((flags & MB_BUTTONMASK) == MB_TWOBUTTONS) {
        Btn1->setText(ToQ(firstCaption));
        Btn1->setToolTip(ToQ(firstHint));
        Btn1->setVisible(true);
        Btn1->setDefault(true);
        Btn2->setText(ToQ(secondCaption));
        Btn2->setToolTip(ToQ(secondHint));
        Btn2->setDefault(false);
        FBtn2Result = 2;
        FCancelButton = Btn2;
        Btn1->setFocus();
    } else {
        Btn1->setVisible(false);
        Btn1->setDefault(false);
        Btn2->setText(ToQ(firstCaption));
        Btn2->setToolTip(ToQ(firstHint));
        Btn2->setDefault(true);
        FBtn2Result = 1;
        FCancelButton = Btn2;
        Btn2->setFocus();
    }

    bool known = false;
    const QStyle::StandardPixmap sp = IconOfFlags(flags & MB_ICONMASK, known);
    if (known)
        ImageIcon->setPixmap(style()->standardIcon(sp, nullptr, this).pixmap(32, 32));
    else
        ImageIcon->clear();

    PlaceOverMainForm();
    return exec();
}

// Centres the box over the main form, or else over the active window if it is another visible
// window, or else over the primary screen's free area; it stays put if none gives a valid
// rectangle.
void TFormMessageBox::PlaceOverMainForm()
{
    QRect over;
    QWidget* form = FMainForm ? FMainForm.data() : QApplication::activeWindow();
    if (form && form != this && form->isVisible())
        over = form->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    if (!over.isValid()) return;
    QRect box = frameGeometry();
    box.moveCenter(over.center());
    move(box.topLeft());
}

void TFormMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Escape clicks the cancel button so it returns that button's result: 2 with two buttons, 1
    // with one. Escape with modifiers goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FCancelButton) {
        FCancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing the box any other way answers 2.
void TFormMessageBox::reject() { done(2); }

void TFormMessageBox::Btn1Click() { done(1); }

void TFormMessageBox::Btn2Click() { done(FBtn2Result); }

namespace {

// Breaks a path into pieces, each ending at and keeping its "\\" or "/"; "C:\\a\\b.txt" gives
// "C:\\", "a\\", "b.txt". A line takes pieces until the next would bring it to the limit, but it
// always takes at least one, so a piece wider than the limit stands alone. Lines are joined with
// "\r\n", and the last piece goes on a line of its own if it does not fit beside the rest.
std::string PathLines(const std::string& text, const QFontMetrics& metrics, int limit)
{
    const auto width = [&metrics](const std::string& s) { return metrics.horizontalAdvance(ToQ(s)); };

    std::size_t pos = 0;
    const auto nextPiece = [&text, &pos]() {
        const std::size_t end = text.find_first_of("\\/", pos);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        std::string piece = text.substr(pos, stop - pos);
        pos = stop;
        return piece;
    };

    std::string result;
    std::string pending;
    for (;;) {
        std::string line;
        while (pos < text.size()) {
            if (!line.empty() && width(line + pending) >= limit) break;
            line += pending;
            pending = nextPiece();
        }
        if (pos < text.size()) {
            result += line + "\r\n";
            continue;
        }
        if (width(line + pending) < limit)
            result += line + pending;
        else
            result += line + "\r\n" + pending;
        return result;
    }
}

// Puts a space before a character that would bring the current run of non-space characters to the
// limit, so the label's word wrap can break a word too long for one line. A space in the text
// starts a new run, and the inserted space starts one from that character.
std::string WordBreaks(const std::string& text, const QFontMetrics& metrics, int limit)
{
    const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    QString word;
    for (const QChar c : in) {
        if (c == ' ') {
            word.clear();
        } else if (metrics.horizontalAdvance(word + c) >= limit) {
            out += ' ';
            word.clear();
        }
        if (c != ' ') word += c;
        out += c;
    }
    return out.toStdString();
}

// Breaks anywhere: each line takes characters while it stays under the limit, and always at least
// one, joined with "\r\n".
std::string CharLines(const std::string& text, const QFontMetrics& metrics, int limit)
{
    std::string lines;
    QString piece;
    for (const QChar c : QString::fromStdString(text)) {
        if (piece.isEmpty() || metrics.horizontalAdvance(piece + c) < limit) {
            piece += c;
            continue;
        }
        lines += piece.toStdString() + "\r\n";
        piece = c;
    }
    return lines + piece.toStdString();
}

} // namespace

// Without a registered box the text comes back unchanged, and only path breaking asserts.
// Otherwise the label's current font and content width set the limit, so the result follows the
// font the last shown message left on the label.
std::string FitToMessageBox(const std::string& text, TMessageFit how)
{
    if (!FormMessageBox) {
        TV_ASSERT(how != TMessageFit::PathLines, "Not Assigned Message Box");
        return text;
    }
    const QFont font = FormMessageBox->LbQuery->font();
    const QFontMetrics metrics(font);
    const int limit = FormMessageBox->LbQuery->contentsRect().width();
    switch (how) {
    case TMessageFit::PathLines: return PathLines(text, metrics, limit);
    case TMessageFit::WordBreaks: return WordBreaks(text, metrics, limit);
    case TMessageFit::CharLines: return CharLines(text, metrics, limit);
    case TMessageFit::ShortPath: return ShortenPath(text, font, limit);
    }
    // Reached only for a value outside the listed cases.
    return text;
}

TMessageBoxMessages::TMessageBoxMessages(TFormMessageBox* form) : FForm(form)
{
    TV_ASSERT(form != nullptr, "Not Assigned Message Box");
}

int TMessageBoxMessages::ShowMessageBox(const std::string& text, const std::string& caption, int flags,
                                        const std::string& firstCaption, const std::string& firstHint,
                                        const std::string& secondCaption, const std::string& secondHint)
{
    // Without a form the answer is 2, the same as a closed box.
    if (!FForm) return 2;
    return FForm->ShowMessageBox(text, caption, flags, firstCaption, firstHint, secondCaption, secondHint);
}

} // namespace tv
