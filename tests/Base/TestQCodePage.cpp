// The Unicode white space trim against QString::trimmed, which the windows'
// edits use: every character around a letter.

#include "UCodePage.h"

#include <QString>
#include <QTest>

#include <string>
#include <string_view>

class TestCodePageQt : public QObject {
    Q_OBJECT

private slots:
    void trimUnicodeSpaceTakesWhatQStringTrimmedTakes()
    {
        // Tries every code point, placing each one both around the letters and between them.
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Surrogates are not scalar values and cannot be carried in UTF-8, so they are
            // skipped.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const char32_t chars[] = {c, c, U'x', c, U'y', c};
            const QByteArray utf8 = QString::fromUcs4(chars, 6).toUtf8();
            // The size is given explicitly so that U+0000 inside the text is kept.
            const std::string got = tv::TrimUnicodeSpace(std::string_view(utf8.constData(), size_t(utf8.size())));
            const QByteArray expected = QString::fromUcs4(chars, 6).trimmed().toUtf8();
            // Stops at the first difference and reports the code point in hex with what the trim
            // gave.
            if (got != expected.toStdString())
                QFAIL(qPrintable(QString("U+%1: \"%2\"").arg(uint(c), 4, 16, QChar('0')).arg(QString::fromStdString(got))));
        }
    }
};

// No application object is made, since the test only uses QString.
QTEST_APPLESS_MAIN(TestCodePageQt)
#include "TestQCodePage.moc"
