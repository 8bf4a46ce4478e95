/*
 * Constant tables of the export, import and printed-list texts, one row per language in the order
 * Russian, Ukrainian, English, and one column per slot of the header's enums. The two functions
 * read the CSV export row of a language, passing the language number through LanguageOf before
 * indexing. LanguageSeparators takes the last two slots of that row as the list and decimal
 * separators. ColumnCaptions gathers the seven caption slots in column order.
 */
#include "UEximTextConst.h"

namespace tv {

// Each row must hold exactly ceCount texts: a row given fewer initializers still compiles, and its
// missing slots become null pointers. The last two texts of each row are the list and decimal
// separators.
const std::array<std::array<const char*, ceCount>, LanguageCount> CsvExportTexts = {{
    {"В файл .csv", "Экспорт остатков в файл .csv (Exel)", "Ошибка при выполнении экспорта",
     "Код", "Наименование", "Цена", "Дата", "К-во", "Упк", "Стоимость",
     "Файл таблицы (*.csv)|*.csv", "Экспорт остатков на складе",
     "Закрыть окно с сообщением об ошибке", ";", ","},
    {"До файлу .csv", "Експорт залишків до файлу .csv (Exel)", "Помилка під час виконання експорту",
     "Код", "Найменування", "Ціна", "Дата", "К-ть", "Упк", "Вартість",
     "Файл таблиці (*.csv)|*.csv", "Експорт залишків на складі",
     "Закрити вікно з повідомленням про помилку", ";", ","},
    {"To .csv file ", "Export rests to .csv file (Excel)", "Error while executing export",
     "Code", "Name", "Price", "Date", "Qnt", "Pks", "Cost",
     "Table file (*.csv)|*.csv", "Export rests on warehouse", "Close error message window", ",", "."},
}};

// Rows follow teCount: caption, hint, file filter.
const std::array<std::array<const char*, teCount>, LanguageCount> TxtExportTexts = {{
    {"В файл .txt", "Экспорт остатков в файл .txt (Блокнот)", "Текстовый файл (*.txt)|*.txt"},
    {"До файлу .txt", "Експорт залишків до файлу .txt (Блокнот)", "Текстовий файл (*.txt)|*.txt"},
    {"To .txt file", "Export rests to .txt file (Notepad)", "Text file (*.txt)|*.txt"},
}};

// The last two texts of each row are the not-run and too-large messages, matching ciNotRun and
// ciTooLarge.
const std::array<std::array<const char*, ciCount>, LanguageCount> CsvImportTexts = {{
    {"Из файла .csv", "Прием на склад новых товаров из файла .csv", "Ошибка при выполнении импорта!",
     "Файл таблицы (*.csv)|*.csv", "Импорт данных по складу", "Импорт из файла ",
     "Принято на склад новых товаров: ", "Пропущено строк в файле импорта: ",
     "Закрыть окно с сообщением", "Невозможно импортировать строку:", "Продолжить",
     "Пропустить строку и продолжить импорт данных", "Остановить",
     "Остановить выполнение импорта данных", "Импорт данных был прерван пользователем!",
     "Импорт не выполнен: на склад ничего не принято.",
     "Файл больше 256 МБ и не может быть списком товаров: на склад ничего не принято."},
    {"З файлу .csv", "Прийом нових товарів на склад з файлу .csv", "Помилка під час виконання імпорту!",
     "Файл таблиці (*.csv)|*.csv", "Імпорт даних по складу", "Імпорт з файлу ",
     "Прийнято на склад нових товарів: ", "Пропущено рядків у файлі імпорту: ",
     "Закрити вікно з повідомленням", "Неможливо імпортувати рядок:", "Продовжити",
     "Пропустити рядок і продовжити імпорт даних", "Зупинити",
     "Зупинити виконання імпорту даних", "Імпорт даних був перерваний користувачем!",
     "Імпорт не виконано: на склад нічого не прийнято.",
     "Файл більший за 256 МБ і не може бути списком товарів: на склад нічого не прийнято."},
    {"From .csv file", "Recieve new products to warehouse from .csv file",
     "Error while executing import!", "Table file (*.csv)|*.csv", "Import warehouse data",
     "Import from file ", "New products recieved to warehouse: ",
     "Data strings missed in import file: ", "Close the message window",
     "Can't import data string:", "Continue", "Pass the data string and continue data import",
     "Stop", "Stop data import execution", "Data import has been interrupted by user!",
     "The import was not run: nothing was received to warehouse.",
     "The file is larger than 256 MB and cannot be a goods list: nothing was received to warehouse."},
}};

// Rows follow lrCount; lrNamesTotal is a prefix to which a count follows.
const std::array<std::array<const char*, lrCount>, LanguageCount> ListReportTexts = {{
    {"Список остатков", "Печать списка с остатками товара на складе", "Остатки товара на складе",
     "Всего наименований: "},
    {"Список залишків", "Друк списку із залишками товару на складі", "Залишки товару на складі",
     "Всього найменувань: "},
    {"Rests list", "Print a list of product rests in warehouse", "Product rest in warehouse",
     "Names total: "},
}};

// Only the first byte of each separator text is taken, so a separator must be one single-byte
// character. The English row gives ',' and '.'; the Russian and Ukrainian rows give ';' and ','.
TCsvSeparators LanguageSeparators(int language)
{
    const auto& t = CsvExportTexts[LanguageOf(language)];
    return {t[ceListSeparator][0], t[ceDecimalSeparator][0]};
}

// Walks ColumnCaptionSlots, so the captions come out as code, name, price, date, quantity, packs,
// cost, each copied into a std::string.
std::vector<std::string> ColumnCaptions(int language)
{
    const auto& t = CsvExportTexts[LanguageOf(language)];
    std::vector<std::string> captions;
    for (const TCsvExportText slot : ColumnCaptionSlots)
        captions.emplace_back(t[slot]);
    return captions;
}

} // namespace tv
