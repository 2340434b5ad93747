// The XLSX export: an awkward PostgreSQL result read back by openpyxl with
// its values and types and by LibreOffice, the cut of long texts and its
// warning, the next sheet past the row limit, a write error with its
// reason, and a SQLite result through vantelo-export.
#include "formatexport.h"

#include "engine/query.h"
#include "export/xlsxexportwriter.h"
#include "platform/errors.h"
#include "support/statewait.h"
#include "widgets/statuspanelbar.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QUrl>

namespace {

// Stands in for the desktop's programs: files asked to be opened are recorded.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// Per sheet: name, frozen cell, autofilter, whether the titles are bold,
// column widths and the cells as [type, value, number format] (null when
// empty); b boolean, n number, s text, d date or date-time, t time.
const char* openpyxlSheets = R"(
import datetime, json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
def cell(c):
    v = c.value
    if v is None: return None
    if isinstance(v, bool): t = 'b'
    elif isinstance(v, (int, float)): t, v = 'n', repr(v)
    elif isinstance(v, (datetime.datetime, datetime.date)): t, v = 'd', v.isoformat()
    elif isinstance(v, datetime.time): t, v = 't', v.isoformat()
    else: t = 's'
    return [t, v, c.number_format]
print(json.dumps([{'name': ws.title, 'freeze': ws.freeze_panes, 'filter': ws.auto_filter.ref,
                   'bold': [c.font.b for c in ws[1]],
                   'widths': [ws.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width
                              for i in range(ws.max_column)],
                   'rows': [[cell(c) for c in row] for row in ws.iter_rows()]}
                  for ws in wb.worksheets]))
)";

QJsonArray sheets(const QString& path) { return python(openpyxlSheets, {path}).array(); }

QString cellText(const QJsonValue& cell) {
    if (cell.isNull())
        return QStringLiteral("null");
    const QJsonArray a = cell.toArray();
    const QString value = a[1].isBool()
                              ? (a[1].toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                              : a[1].toString();
    return a[0].toString() + QLatin1Char(':') + value;
}

// The texts of a sheet's second column as a reader of the format takes them:
// openpyxl reads inline texts without decoding the format's "_xHHHH_"
// escapes, so they are decoded here with openpyxl's own function.
const char* openpyxlTexts = R"(
import json, sys, openpyxl
from openpyxl.utils.escape import unescape
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[None if c.value is None else unescape(str(c.value)) for c in row]
                  for row in ws.iter_rows()]))
)";

} // namespace

class XlsxExport : public FormatExport {
protected:
    OpenedFiles opener;
};

TEST_F(XlsxExport, AnAwkwardResultReadsBackWithExactValuesAndTypes) {
    exec(awkwardSelect());
    const QString path = out(QStringLiteral("dados.xlsx"));
    // The chosen path answers the save dialog, and mrOk answers the single warning about cut texts
    // that the export raises.
    dlg().choose(path).answer(mrOk); // the warning of the cut texts
    QComboBox& combo = *ui().cmbTableType;
    // The XLSX entry is found by its item data, not its position. If "ttXLSX" were missing,
    // findData would return -1 and setCurrentIndex(-1) would leave no type selected.
    combo.setCurrentIndex(combo.findData(QStringLiteral("ttXLSX")));
    EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
    // Zero pending answers shows that every prepared dialog answer was used, so no expected dialog
    // was skipped.
    EXPECT_EQ(dlg().pending(), 0);

    const auto warnings = dlg().askedOf(QStringLiteral("messageDlg"));
    // Rows 9 and 10 both carry texts at the 32767-character cell limit in column "texto", yet only
    // one message is expected for the whole column.
    ASSERT_EQ(warnings.size(), 1) << "once for the column, though two of its texts were cut";
    EXPECT_EQ(warnings[0].caption, msgTypeCaption(MsgType::Warning));
    EXPECT_EQ(warnings[0].text,
              QStringLiteral("Coluna \"texto\": textos de mais de 32.767 caracteres foram "
                             "cortados nesse limite, o de uma célula da planilha."));
    // The path reaches opener.opened through the file URL handler, so the export's request to open
    // the result is recorded instead of starting a program.
    EXPECT_EQ(opener.opened, QStringList{path}) << "opened afterwards";
    const auto asked = dlg().askedOf(QStringLiteral("save"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Exportar como XLSX"));
    const QList<QPair<QString, QString>> filters = {
        {QStringLiteral("(*.xlsx)"), QStringLiteral("*.xlsx")}};
    EXPECT_EQ(asked[0].file.filters, filters);
    // The suggested name is fixed and does not depend on the chosen path.
    EXPECT_EQ(asked[0].file.fileName, "ExportaExcel.xlsx");

    const QJsonArray book = sheets(path);
    ASSERT_EQ(book.size(), 1);
    const QJsonObject sheet = book[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), "Planilha1");
    EXPECT_EQ(sheet["freeze"].toString(), "A2");
    // L is the 12th column letter, and 11 rows means the title row plus 10 records. Together these
    // give the autofilter range over the whole result.
    EXPECT_EQ(sheet["filter"].toString(), "A1:L11");
    for (const QJsonValue bold : sheet["bold"].toArray())
        EXPECT_TRUE(bold.toBool());
    // Widths follow the grid's: the width stored is in digits of the sheet's
    // font, 7 pixels each, margins included.
    const QJsonArray widths = sheet["widths"].toArray();
    // A column stored 64 pixels wide reads back as about 64 / 7 = 9.14, so each width is checked
    // against the grid's section size divided by 7.
    ASSERT_EQ(widths.size(), 12);
    const QHeaderView& header = *ui().gd_dados->horizontalHeader();
    for (int c = 0; c < 12; ++c)
        EXPECT_NEAR(widths[c].toDouble(), header.sectionSize(c) / 7.0, 0.01) << c;

    const QJsonArray rows = sheet["rows"].toArray();
    // The row count is the title row plus the 10 records of awkwardSelect.
    ASSERT_EQ(rows.size(), 11);
    QStringList titles;
    for (const QJsonValue c : rows[0].toArray())
        titles << cellText(c);
    EXPECT_EQ(titles.join(' '), "s:id s:texto s:valor s:quando s:dia s:ativo s:bytes s:f s:grande "
                                "s:tz s:hora s:preco");
    // at returns a cell's [type, value, number format] array, text returns its cellText form, and
    // format returns the number format at index 2.
    const auto at = [&](int row, int column) { return rows[row].toArray().at(column); };
    const auto text = [&](int row, int column) { return cellText(at(row, column)); };
    const auto format = [&](int row, int column) {
        return at(row, column).toArray().at(2).toString();
    };

    // Texts whole, NULL and '' alike empty, line breaks and the emoji kept.
    const QString texts[] = {
        "null", "null", "s:aspas \"duplas\", vírgula", "s:\nLF no início_x000D_CR só",
        // CR in the OOXML escape, which openpyxl leaves as it is
        "s:_x000D_\nCR LF no início", "s:ação, pão, € ñ", "s:emoji 😀 fim", "s:  brancos  "};
    // Row r + 1 of column 1 is compared with texts[r], because row 0 holds the titles.
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(text(r + 1, 1), texts[r]) << r + 1;
    // "çx" repeated 50000 times gives 100000 characters, and only the first 32767 must remain.
    // Since ç is a single UTF-16 unit, QString::left counts the same characters the sheet does.
    EXPECT_EQ(text(9, 1), "s:" + QStringLiteral("çx").repeated(50000).left(32767)) << "cut";
    // A text of exactly 32767 characters sits at the limit, and it is expected back whole.
    EXPECT_EQ(text(10, 1), "s:" + QString(32767, QLatin1Char('y')));

    // Numbers a double holds stay numbers; the rest is text, never rounded.
    const std::pair<int, const char*> values[] = {{1, "s:1234567890123456789012345678.0123456789"},
                                                  {2, "n:1.5"},
                                                  {3, "null"},
                                                  {4, "n:-1e-10"},
                                                  {5, "n:6.25"}};
    // In row 1 of column 2, the 28 integer digits cannot be held by a double, so that value must
    // come back as text with every digit. Row 3 is NULL and reads back as an empty cell.
    for (const auto& [row, expected] : values)
        EXPECT_EQ(text(row, 2), QLatin1String(expected)) << row;
    // NaN and the infinities have no number form in a cell, so they become text. So does
    // 1.6666666666666667, which needs 17 significant digits to round-trip.
    const std::pair<int, const char*> floats[] = {
        {1, "n:0.1"},
        {2, "n:1e+300"},
        {3, "s:NaN"},
        {4, "s:-Infinity"},
        {5, "s:1.6666666666666667"}, // 17 digits: libxlsxwriter writes 16
        {6, "n:2"}};
    for (const auto& [row, expected] : floats)
        EXPECT_EQ(text(row, 7), QLatin1String(expected)) << row;
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so it stays text.
    // -2^53 just below is exact and becomes a number.
    EXPECT_EQ(text(1, 8), "s:9007199254740993") << "past 2^53";
    EXPECT_EQ(text(2, 8), "n:-9007199254740992");
    EXPECT_EQ(text(3, 8), "n:3");
    EXPECT_EQ(text(1, 0), "n:1");

    // Dates and timestamps are dates; before 1900 they stay text.
    EXPECT_EQ(text(1, 4), "d:2024-01-31T00:00:00");
    // A date column reads back as a midnight datetime through openpyxl, and only the "yyyy-mm-dd"
    // format marks it as a plain date.
    EXPECT_EQ(format(1, 4), "yyyy-mm-dd");
    EXPECT_EQ(text(7, 4), "null");
    // Only the start is compared, because the stored date serial is a double and the microseconds
    // may not come back exactly. The format keeps the milliseconds.
    EXPECT_TRUE(text(1, 3).startsWith("d:2024-02-29T13:45:56.12")) << text(1, 3).toStdString();
    EXPECT_EQ(format(1, 3), "yyyy-mm-dd hh:mm:ss.000");
    // 1899-12-31 lies before the sheet's earliest date, so it keeps its text form.
    EXPECT_EQ(text(6, 3), "s:1899-12-31 23:59:59.999999");
    // Before Christ, whatever the year's digits.
    EXPECT_EQ(text(8, 3), "s:1950-06-01 12:00:00 BC");
    EXPECT_EQ(text(8, 4), "s:2024-01-15 BC");
    EXPECT_EQ(text(5, 3), "null");
    // timestamptz as the grid shows it, in the session's zone.
    const QString tz = onServer("select (timestamptz '2024-06-01 12:00:00+00' + interval '1 hour')"
                                "::timestamp::text");
    EXPECT_EQ(text(1, 9), "d:" + QString(tz).replace(' ', 'T'));
    EXPECT_EQ(format(1, 9), "yyyy-mm-dd hh:mm:ss");
    // The "hora" column reads back with openpyxl's time type 't'. Only the start is compared, for
    // the same rounding reason as timestamps.
    EXPECT_TRUE(text(1, 10).startsWith("t:13:15:15.5")) << text(1, 10).toStdString();

    // Money as a number when its digits are the double's, else its text.
    EXPECT_EQ(text(1, 11), "s:$92,233,720,368,547,758.07");
    EXPECT_EQ(text(2, 11), "n:-1234567.5");
    // Money that does become a number gets a thousands-separated, two-decimal format.
    EXPECT_EQ(format(2, 11), "#,##0.00");
    EXPECT_EQ(text(3, 11), "null");
    EXPECT_EQ(text(4, 11), "n:4.4");

    EXPECT_EQ(text(1, 5), "b:False");
    EXPECT_EQ(text(3, 5), "b:True");
    EXPECT_EQ(text(2, 5), "null");
    // bytea is written as its hex text with the \x prefix. An empty value is just "\x".
    EXPECT_EQ(text(1, 6), "s:\\x00ff10");
    EXPECT_EQ(text(2, 6), "s:\\x");
    EXPECT_EQ(text(4, 6), "s:\\xc3a934");

    // LibreOffice reads the same, with the date formats applied.
    QString error;
    // libreOfficeCsv converts the workbook through LibreOffice's Excel 2007 filter, and fills
    // error when the conversion yields nothing.
    const QList<QStringList> calc =
        libreOfficeCsv(path, QStringLiteral("Calc MS Excel 2007 XML"), &error);
    ASSERT_EQ(calc.size(), 11) << error.toStdString();
    EXPECT_EQ(calc[0].first(), "id");
    EXPECT_EQ(calc[1][2], "1234567890123456789012345678.0123456789");
    EXPECT_EQ(calc[2][2], "1.5000000000") << "shown with the column's scale";
    EXPECT_EQ(calc[1][3], "2024-02-29 13:45:56.123");
    EXPECT_EQ(calc[1][4], "2024-01-31");
    EXPECT_EQ(calc[1][5], "FALSE");
    EXPECT_EQ(calc[7][1], QStringLiteral("emoji 😀 fim"));
    EXPECT_EQ(calc[5][1], QStringLiteral("\nCR LF no início")) << "the escape read as CR";
    // LibreOffice reads the cut text at the same 32767 characters that openpyxl does.
    EXPECT_EQ(calc[9][1].size(), 32767);
}

TEST_F(XlsxExport, PastTheRowLimitTheRowsGoOnToANewSheetWithItsTitles) {
    exec("select g as n, 'v' || g as t from generate_series(1, 7) g order by g");
    Query& query = *probe().query();
    // The last field is the column width in pixels, which the widths check below divides by 7.
    const QList<ExportColumn> columns = {{0, "n", ftInteger, Qt::AlignRight, 11, 64},
                                         {1, "t", ftMemo, Qt::AlignLeft, 10, 120}};
    ExportLook look;
    const QString path = out(QStringLiteral("folhas.xlsx"));
    look.fileName = path;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // With 3 as the last argument, each sheet takes 3 records under its own title row. So 7
        // records split into 3, 3 and 1, which gives the filters A1:B4, A1:B4 and A1:B2.
        XlsxExportWriter writer(file, columns, look, 3);
        // The calls run in order: header once, record once per row numbered from 1, then footer.
        writer.header();
        int n = 0;
        for (query.First(); !query.Eof(); query.Next())
            writer.record(++n, query);
        writer.footer();
        EXPECT_EQ(writer.warnings(), QStringList());
    }
    const QJsonArray book = sheets(path);
    ASSERT_EQ(book.size(), 3);
    const char* names[] = {"Planilha1", "Planilha2", "Planilha3"};
    const char* filters[] = {"A1:B4", "A1:B4", "A1:B2"};
    // next runs across all sheets, so each of the 7 records must appear exactly once and in order.
    // After the last one it ends at 8.
    int next = 1;
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const QJsonObject sheet = book[s].toObject();
        EXPECT_EQ(sheet["name"].toString(), names[s]);
        EXPECT_EQ(sheet["freeze"].toString(), "A2");
        EXPECT_EQ(sheet["filter"].toString(), filters[s]);
        const QJsonArray rows = sheet["rows"].toArray();
        ASSERT_EQ(rows.size(), s < 2 ? 4 : 2);
        EXPECT_EQ(cellText(rows[0].toArray()[0]), "s:n");
        EXPECT_EQ(cellText(rows[0].toArray()[1]), "s:t");
        for (int r = 1; r < rows.size(); ++r, ++next) {
            EXPECT_EQ(cellText(rows[r].toArray()[0]), QStringLiteral("n:%1").arg(next));
            EXPECT_EQ(cellText(rows[r].toArray()[1]), QStringLiteral("s:v%1").arg(next));
        }
        const QJsonArray widths = sheet["widths"].toArray();
        ASSERT_EQ(widths.size(), 2);
        // Every sheet, not only the first, repeats the column widths.
        EXPECT_NEAR(widths[0].toDouble(), 64 / 7.0, 0.01);
        EXPECT_NEAR(widths[1].toDouble(), 120 / 7.0, 0.01);
    }
    EXPECT_EQ(next, 8);
}

// The workbook is written when it closes: Esc before that keeps the earlier file.
TEST_F(XlsxExport, EscStopsALongExportAndKeepsTheEarlierFile) {
    // With a slice of 0 ms, the progress label appears while records are still being written, so
    // the Esc below can land mid-export.
    ExportProgress::setSliceMs(0);
    exec("select g as id, 'nome ' || g as nome from generate_series(1, 3000) g");
    const QString path = out(QStringLiteral("longo.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    QComboBox& combo = *ui().cmbTableType;
    combo.setCurrentIndex(combo.findData(QStringLiteral("ttXLSX")));
    // mrYes answers the question about replacing the existing file.
    dlg().choose(path).answer(mrYes); // replace it
    int records = -1;
    // Once the status bar's progress label shows text, the action notes the query's current record
    // and presses Esc on the grid.
    ActWhen user(
        [&] {
            auto* label = ui().StatusBar1->findChild<QLabel*>(QStringLiteral("exportProgress"));
            return label && !label->text().isEmpty();
        },
        [&] {
            records = probe().query()->RecNo();
            QTest::keyClick(ui().gd_dados, Qt::Key_Escape);
        },
        0);
    EXPECT_FALSE(runCommand([this] { main().btExportClick(); }));
    ASSERT_TRUE(user.done());
    // A record number above 0 shows that Esc arrived after the export had started reading rows.
    EXPECT_GT(records, 0);
    EXPECT_EQ(fileBytes(path), "earlier");
    // The folder listing, hidden files included, must show only the earlier file, so no partial or
    // temporary file is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"longo.xlsx"});
    EXPECT_TRUE(dlg().messages().isEmpty());
    // A stopped export neither reports a message nor asks to open the file.
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(XlsxExport, AWriteErrorSaysWhy) {
    exec("select 1 as n");
    Query& query = *probe().query();
    // This folder is created and filled, then removed between the last record and footer.
    const QDir gone(out(QStringLiteral("some")));
    ASSERT_TRUE(gone.mkpath(QStringLiteral(".")));
    const QString path = gone.filePath(QStringLiteral("x.xlsx"));
    ExportLook look;
    look.fileName = path;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    XlsxExportWriter writer(file, {{0, "n", ftInteger, Qt::AlignRight, 11, 64}}, look);
    writer.header();
    query.First();
    writer.record(1, query);
    // The folder goes before the workbook is written at the end.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    try {
        writer.footer();
        // This line is reached only when footer returns instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // The message names the path and ends with the system's reason in parentheses.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot write file \"%1\". Error creating output "
                                              "xlsx file. Usually a permissions error. (No such "
                                              "file or directory)")
                                   .arg(path));
    }
}

TEST_F(XlsxExport, ASqliteResultThroughTheExporterWarnsOnStandardError) {
    const QString path = out(QStringLiteral("lite.xlsx"));
    // The exporter runs the command-line program with an alias name, the SQL, the format and the
    // output path; the alias definitions come from sqliteAlias().
    const ExporterRun run = exporter(QStringLiteral("LITE"),
                                     QStringLiteral("select id, nome, valor, ativo, dia, b, longo "
                                                    "from t order by id"),
                                     "xlsx", path, sqliteAlias());
    // Exit status 0 is expected even though a text was cut; the warning goes only to standard
    // error, prefixed with the program name.
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors,
              QStringLiteral("vantelo-export: Coluna \"longo\": textos de mais de 32.767 "
                             "caracteres foram cortados nesse limite, o de uma célula da "
                             "planilha.\n"));
    const QJsonArray book = sheets(path);
    ASSERT_EQ(book.size(), 1);
    QStringList cells;
    for (const QJsonValue row : book[0].toObject()["rows"].toArray()) {
        QStringList line;
        for (const QJsonValue c : row.toArray()) {
            const QString t = cellText(c);
            // A cell text longer than 40 characters is shortened to its first 4 characters plus
            // the value's length without the "s:" prefix. For example, "s:" followed by 32767 z's
            // becomes "s:zz32767".
            line << (t.size() > 40 ? t.left(4) + QString::number(t.size() - 2) : t);
        }
        cells << line.join(QLatin1Char('|'));
    }
    EXPECT_EQ(cells,
              (QStringList{"s:id|s:nome|s:valor|s:ativo|s:dia|s:b|s:longo",
                           "n:1|null|n:1.5|b:True|d:2024-03-01T00:00:00|s:\\x00ff|null",
                           "n:2|null|n:12345678.25|b:False|null|s:\\x|s:curto",
                           "n:3|s:a,\"b\"|null|null|d:1999-12-31T00:00:00|null|null",
                           "n:4|s:\nlinha|n:-0.5|b:True|d:2000-02-29T00:00:00|s:\\x41|s:zz32767"}));
}

// A decimal column's numbers show as many decimals as its scale.
TEST_F(XlsxExport, DecimalsShowTheColumnsScale) {
    // Each column has a different numeric scale: 2, 0, none and 3, each checked against the number
    // format it should get.
    exec("select 100.50::numeric(12,2) as a, 7::numeric(5,0) as b, 2.5::numeric as c, "
         "0.125::numeric(10,3) as d");
    const QString path = out(QStringLiteral("escala.xlsx"));
    exportAs("ttXLSX", path);
    const QJsonArray rows = sheets(path)[0].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    QStringList cells;
    for (const QJsonValue c : rows[1].toArray())
        cells << cellText(c) + QLatin1Char(' ') + c.toArray()[2].toString();
    EXPECT_EQ(cells,
              (QStringList{"n:100.5 0.00", "n:7 General", "n:2.5 General", "n:0.125 0.000"}));
}

// Characters XML forbids and texts that look like the format's escapes: each
// text reads back as it was, the titles too.
TEST_F(XlsxExport, EveryTextReadsBackAsItWas) {
    // The title looks like the "_xHHHH_" escape, and rows 1 to 6 hold noncharacters, control
    // characters and escape-like texts in several cases.
    exec(QStringLiteral(
        "select g as \"_x0041_ título\", case g "
        "when 1 then U&'a\\FFFEb' when 2 then U&'\\FFFF' when 3 then '_x000D_' "
        "when 4 then E'\\r\\n_x005F_ _X00ff_ _x12_' when 5 then E'\\x01\\x08\\x0b\\x0c\\x1f' "
        "when 6 then E'fim\\x7f _x000d_' end as \"texto\" "
        "from generate_series(1, 6) g order by g"));
    const QString path = out(QStringLiteral("textos.xlsx"));
    exportAs("ttXLSX", path);
    // No message at all means none of these texts was replaced or cut.
    EXPECT_TRUE(dlg().messages().isEmpty()) << dlg().messages().join('\n').toStdString();
    // This reads back with openpyxlTexts, which applies openpyxl's unescape, so only correct
    // escaping gives the original texts.
    const QJsonArray rows = python(openpyxlTexts, {path}).array();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("_x0041_ título"));
    const QString expected[] = {QStringLiteral("a") + QChar(0xFFFE) + QStringLiteral("b"),
                                QString(QChar(0xFFFF)),
                                QStringLiteral("_x000D_"),
                                QStringLiteral("\r\n_x005F_ _X00ff_ _x12_"),
                                QStringLiteral("\x01\x08\x0b\x0c\x1f"),
                                QStringLiteral("fim\x7f _x000d_")};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(rows[r + 1].toArray()[1].toString(), expected[r]) << r + 1;
    // LibreOffice takes the file too, row after row.
    QString error;
    const QList<QStringList> calc =
        libreOfficeCsv(path, QStringLiteral("Calc MS Excel 2007 XML"), &error);
    ASSERT_EQ(calc.size(), 7) << error.toStdString();
    // LibreOffice must read "_x000D_" literally, not as a carriage return, so the writer has to
    // escape the underscore of texts that look like escapes.
    EXPECT_EQ(calc[3][1], "_x000D_");
    // The id in the last row shows that LibreOffice read every row.
    EXPECT_EQ(calc[6][0], "6");
}

// What no sheet holds (a NUL in a SQLite text) is replaced visibly and
// counted in the message, on standard error with status 0.
TEST_F(XlsxExport, ACharacterNoSheetHoldsIsReplacedAndCounted) {
    const QString lite = out(QStringLiteral("nul.sqlite"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(lite.toUtf8().constData(), &db), SQLITE_OK);
    // char(0) puts a NUL inside row 1's text and makes row 3's whole text a single NUL, so two of
    // the three texts hold a character no sheet can store.
    ASSERT_EQ(sqlite3_exec(db,
                           "create table t (id integer, nome text);"
                           "insert into t values (1, 'a' || char(0) || 'b'), (2, 'ok'), "
                           "(3, char(0));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QString path = out(QStringLiteral("nul.xlsx"));
    const ExporterRun run =
        exporter(QStringLiteral("NUL"), QStringLiteral("select id, nome from t order by id"),
                 "xlsx", path, QStringLiteral("[NUL]\nDRIVER=SQLITE\nPATH=%1\n").arg(lite));
    EXPECT_EQ(run.code, 0) << run.errors.toStdString();
    // The count is texts, not characters: 2 here for rows 1 and 3. Each NUL becomes U+FFFD.
    EXPECT_EQ(run.errors, QStringLiteral("vantelo-export: Coluna \"nome\": 2 textos tinham "
                                         "caracteres que uma planilha não guarda (o caractere "
                                         "nulo ou bytes que não são UTF-8), trocados por "
                                         "\"\uFFFD\".\n"));
    const QJsonArray rows = python(openpyxlTexts, {path}).array();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toArray()[1].toString(), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(rows[2].toArray()[1].toString(), QStringLiteral("ok"));
    EXPECT_EQ(rows[3].toArray()[1].toString(), QStringLiteral("\uFFFD"));
}

#include "xlsxexport_db.moc"
