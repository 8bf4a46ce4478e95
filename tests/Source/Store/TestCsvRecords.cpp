// A CSV file's bytes decoded and its text split into records: by cases, and
// beside a plain loop over random texts.

#include "CsvTestKit.h"
#include "UCodePage.h"
#include "UCsvRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace tv;

namespace {

TEST(CsvRecords, FileBytesInEitherEncoding)
{
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Records;
    };
    const TCase cases[] = {
        {"UTF-8 with CR LF", "Молоко;1\r\nЧай;2\r\n", {"Молоко;1", "Чай;2"}},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFМолоко\r\n", {"Молоко"}},
        {"code page 1251", "\xCC\xEE\xEB\xEE\xEA\xEE;1\r\n\xAF\xBF\r\n", {"Молоко;1", "Її"}},
        {"1251 with an ASCII first line", "Code\n\xD7\xE0\xE9", {"Code", "Чай"}},
        {"LF, CR and no end", "a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
    };
    for (const TCase& c : cases) {
        const std::string text = DecodeCsvText(c.Bytes);
        std::vector<std::string> records;
        for (size_t pos = 0; pos < text.size();)
            records.emplace_back(NextCsvRecord(text, pos, ';'));
        EXPECT_EQ(records, c.Records) << c.Name;
    }
}

// A record ends at a line break outside quotes: a quoted field holds
// separators, quotes and breaks; a quote that is never closed holds none.
TEST(CsvRecords, RecordsAcrossLines)
{
    struct TCase {
        const char* Name;
        std::string Text;
        char Separator;
        std::vector<std::string> Records;
    };
    const TCase cases[] = {
        {"break in a quoted name", "=\"1\";\"Two\nlines\";1\r\n2;B\r\n", ';',
         {"=\"1\";\"Two\nlines\";1", "2;B"}},
        {"CR LF and a doubled quote in it", "1;\"a\"\"\r\nb;c\";2\n3", ';', {"1;\"a\"\"\r\nb;c\";2", "3"}},
        {"a text cell in quotes", "\"=\"\"1;\r\n2\"\"\";x\n", ';', {"\"=\"\"1;\r\n2\"\"\";x"}},
        {"a quote inside a bare field opens nothing", "1;a\"b;c\n2;d\"\n", ';', {"1;a\"b;c", "2;d\""}},
        {"quotes open only after the separator", "1,\"a;b\n\",2\n", ',', {"1,\"a;b\n\",2"}},
        {"the same under another separator", "1,\"a;b\n\",2\n", ';', {"1,\"a;b", "\",2"}},
        {"a quote never closed", "1;\"open;2\r\n3;x\n", ';', {"1;\"open;2", "3;x"}},
        {"empty records stay", "\n\"\"\n\n", ';', {"", "\"\"", ""}},
        // Each line's quotes pair up with the next line's, so that every
        // quoted field stays open to the end of the text: each line is one
        // record, as when its quote were the only one.
        {"every line leaves a quote open", "1;Труба 1/2\";\"a;2\r\n3;Труба 1/2\";\"b;4\r\n5;x\";\"c\n", ';',
         {"1;Труба 1/2\";\"a;2", "3;Труба 1/2\";\"b;4", "5;x\";\"c"}},
        {"open quotes, then one that closes them",
         "1;x\";\"a\n2;x\";\"b\n3;x\";\"c\"\n4;d\n", ';', {"1;x\";\"a\n2;x\";\"b\n3;x\";\"c\"", "4;d"}},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> records;
        for (size_t pos = 0; pos < c.Text.size();)
            records.emplace_back(NextCsvRecord(c.Text, pos, c.Separator));
        EXPECT_EQ(records, c.Records) << c.Name;
        TCsvRecords reader(c.Text);
        for (const std::string& record : c.Records) {
            ASSERT_FALSE(reader.AtEnd()) << c.Name;
            EXPECT_EQ(reader.Peek(c.Separator), OneLine(record)) << c.Name;
            reader.Next(c.Separator);
        }
        EXPECT_TRUE(reader.AtEnd()) << c.Name;
    }
}

// The reader keeps what earlier records found about quotes left open: on
// texts of quotes, separators and breaks, what it peeks under two separators
// is what each record is when read alone.
TEST(CsvRecords, RecordsOfTheReaderAreTheRecordsAlone)
{
    const char pieces[] = {'"', '"', ';', ',', '\n', '\r', 'a'};
    uint32_t seed = 35;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t size = 1 + round % 40;
        for (size_t i = 0; i < size; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += pieces[(seed >> 16) % sizeof pieces];
        }
        std::vector<std::string> alone, read;
        for (size_t pos = 0; pos < text.size();) {
            size_t other = pos;
            alone.push_back(OneLine(NextCsvRecord(text, other, ',')));
            alone.push_back(OneLine(NextCsvRecord(text, pos, ';')));
        }
        TCsvRecords reader(text);
        while (!reader.AtEnd()) {
            // Peeked under the other separator first, as the import does.
            read.push_back(reader.Peek(','));
            read.push_back(reader.Peek(';'));
            reader.Next(';');
        }
        ASSERT_EQ(read, alone) << text;
    }
}

// The record reader as a plain loop over the text, beside which the fast
// one is checked.
namespace model {

// A record to its first break outside quotes, or to the first break at all
// when a quote stays open to the end.
std::string_view Record(std::string_view text, size_t& pos, char separator)
{
    const size_t start = pos;
    bool fieldStart = true, quoted = false, inside = false;
    size_t end = start;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (fieldStart)
            quoted = c == '"';
        fieldStart = false;
        if (quoted && c == '"')
            inside = !inside;
        else if (!inside && c == separator)
            fieldStart = true;
        else if (!inside && (c == '\r' || c == '\n'))
            break;
    }
    if (inside)
        end = std::min(text.find_first_of("\r\n", start), text.size());
    pos = end;
    if (pos < text.size())
        pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return text.substr(start, end - start);
}

} // namespace model

TEST(CsvRecords, RecordsAreTheRecordsOfAPlainScan)
{
    const std::vector<std::string> pieces = {"\"", "\"", ";", ",", "\n", "\r", "\r\n", "a", "Ж", "1",
                                             " ", "\t", "\u00A0", "\u2028", "=\"", "!", "#"};
    for (const std::string& text : RandomTexts(pieces, 3000, 30)) {
        for (const char separator : {';', ','}) {
            std::vector<std::string> plain, read;
            for (size_t pos = 0; pos < text.size();)
                plain.push_back(OneLine(model::Record(text, pos, separator)));
            std::vector<std::string> alone;
            for (size_t pos = 0; pos < text.size();)
                alone.push_back(OneLine(NextCsvRecord(text, pos, separator)));
            ASSERT_EQ(alone, plain) << ::testing::PrintToString(text);
            // The reader moved on with and without a peek before.
            TCsvRecords reader(text);
            for (bool peek = false; !reader.AtEnd(); peek = !peek) {
                if (peek)
                    read.push_back(reader.Peek(separator));
                else
                    read.push_back(TCsvRecords(reader).Peek(separator));
                reader.Next(separator);
            }
            ASSERT_EQ(read, plain) << ::testing::PrintToString(text);
        }
    }
}

} // namespace
