// The grid's three export formats on PostgreSQL results: delimited text,
// HTML and SYLK byte for byte, HTML read back by a small table reader, SYLK
// converted by LibreOffice, and the grid left as the user had it.
#include "resultsfixture.h"

#include "export/sylkexportwriter.h"
#include "platform/cp1252.h"
#include "results/exportprogress.h"
#include "results/resultgrid.h"
#include "results/twwexportoptions.h"
#include "support/filereaders.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QUrl>

namespace {

// 300 characters; SYLK cuts it to 255, the other formats keep it whole.
QString longText() {
    // Adds pieces of accented letters, a semicolon and the current length until there are at least
    // 300 characters, then cuts to exactly 300. The semicolons let the SYLK test check their
    // doubling.
    QString s;
    while (s.size() < 300)
        s += QStringLiteral("çãé;%1 ").arg(s.size());
    return s.left(300);
}

// Stands in for the desktop's programs: files asked to be opened are recorded.
class FileOpener : public QObject {
    Q_OBJECT
public:
    // Registers this object for file URLs, so a request to open an exported file calls the slot
    // named "open" and is only recorded. The slot's name has to match the string.
    FileOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Removes the handler so it does not outlive the object it calls.
    ~FileOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// The rows of the HTML table body as a reader sees them: per row the cells'
// texts and attributes.
struct HtmlCell {
    QString attributes;
    QString text;
};
// Reads only the body's rows by starting the search at <TBODY>, so the header's TR and TD tags are
// not counted.
QList<QList<HtmlCell>> htmlBodyRows(const QString& html) {
    QList<QList<HtmlCell>> rows;
    const qsizetype body = html.indexOf(QLatin1String("<TBODY>"));
    // The lazy match stops each row at its own </TR>, and DotMatchesEverything lets a row span the
    // writer's CRLFs. The patterns are uppercase, as the writer emits them.
    static const QRegularExpression row(QStringLiteral("<TR([^>]*)>(.*?)</TR>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<TD([^>]*)>(.*?)</TD>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (auto r = row.globalMatch(html, body); r.hasNext();) {
        const auto m = r.next();
        QList<HtmlCell> cells;
        for (auto c = cell.globalMatch(m.captured(2)); c.hasNext();) {
            const auto mc = c.next();
            // Capture 1 holds the text after the tag name up to '>', with its leading blank;
            // capture 2 holds the cell's inner text as written, not unescaped.
            cells.append({mc.captured(1), mc.captured(2)});
        }
        rows.append(cells);
    }
    return rows;
}

} // namespace

class GridExport : public ResultsDb {
protected:
    void SetUp() override {
        ResultsDb::SetUp();
        // If the base setup skipped or failed, no connection is made.
        if (IsSkipped() || HasFatalFailure())
            return;
        connectDirect();
    }
    void TearDown() override {
        // The export progress slice is reset to 50 ms before the base teardown, so a changed value
        // does not carry into other tests.
        ExportProgress::setSliceMs(50);
        ResultsDb::TearDown();
    }
    void choose(const char* value) {
        QComboBox& combo = *ui().cmbTableType;
        // findData gives -1 for an unknown value, which leaves no selection; the assert then names
        // the value.
        combo.setCurrentIndex(combo.findData(QLatin1String(value)));
        ASSERT_GE(combo.currentIndex(), 0) << value;
    }
    // Paths in the temporary folder, which QTemporaryDir removes with the fixture.
    QString out(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // The export command as F12 runs it, answering its file dialog with path.
    QByteArray exportAs(const char* value, const QString& path) {
        choose(value);
        // The file dialog's answer is queued before the command that opens the dialog.
        dlg().choose(path);
        EXPECT_FALSE(runCommand([this] { main().btExportClick(); }))
            << "a grid export ends with the silent abort";
        // No queued answer may be left over, so the export asked exactly one dialog.
        EXPECT_EQ(dlg().pending(), 0);
        QFile f(path);
        // A missing file gives a marker text, so the byte comparison fails and shows why.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QString exec(const QString& sql) {
        // The shown errors are joined into the failure message.
        EXPECT_TRUE(execute(sql)) << errorsShown().join(' ').toStdString();
        return sql;
    }
    QString color(QPalette::ColorRole role) {
        // Expected colours come from the grid's current palette, so the expected HTML does not
        // depend on the style in use.
        return htmlColor(ui().gd_dados->palette().color(role));
    }

    QTemporaryDir folder;
    // Built with the fixture, so every export's request to open its file is recorded and no
    // program starts.
    FileOpener opener;
};

TEST_F(GridExport, ScriptWritesQuotedTextsAsTheyAre) {
    exec("select nome from (values ('a'::varchar(5)), (''::varchar(5))) v(nome)");
    // The empty varchar is written as an empty line with no quotes, while "a" is quoted.
    EXPECT_EQ(exportAs("ttScript", out("um.sql")), "\"nome\"\r\n\"a\"\r\n\r\n");

    exec("select 'x,\"y\"'::varchar(9) as \"a~b\", 'z'::text as m, null::varchar(3) as n, "
         "7 as i, null::text as nm, '" +
         longText() + "'::varchar(300) as longo, E'l1\\r\\nl2'::varchar(9) as q");
    // In the title, "~" becomes a blank. Text columns, NULL or not, show "(Memo)"; a NULL varchar
    // is an empty field; the integer is quoted; and the inner quotes, the comma and the CR LF are
    // written unescaped. The expected text is encoded with Cp1252 because of the accents in
    // longText.
    EXPECT_EQ(exportAs("ttScript", out("dois.sql")),
              Cp1252::encode("\"a b\",\"m\",\"n\",\"i\",\"nm\",\"longo\",\"q\"\r\n"
                             "\"x,\"y\"\",\"(Memo)\",,\"7\",\"(Memo)\",\"" +
                             longText() + "\",\"l1\r\nl2\"\r\n"));
    // Windows-1252's letters from 0x80 to 0x9F in a character column, and a
    // title with a comma, a semicolon and double quotes, as they are.
    exec("select '€ “x” – …'::varchar(12) as \"a,b;\"\"c\"\"\", null::varchar(2) as z");
    EXPECT_EQ(exportAs("ttScript", out("tres.sql")),
              QByteArray("\"a,b;\"c\"\",\"z\"\r\n\"\x80 \x93x\x94 \x96 \x85\",\r\n"));
    // Each of the three exports asked one file dialog; the first one's options are checked.
    const auto asked = dlg().askedOf(QStringLiteral("open"));
    ASSERT_EQ(asked.size(), 3);
    const FileDialogOptions& o = asked[0].file;
    const QList<QPair<QString, QString>> filters = {
        {QStringLiteral("SQL"), QStringLiteral("*.sql")},
        {QStringLiteral("Aquivo Texto"), QStringLiteral("*.txt")},
        {QStringLiteral("Todos os Aquivos"), QStringLiteral("*.*")}};
    EXPECT_EQ(o.filters, filters);
    EXPECT_EQ(o.defaultExt, "sql");
    EXPECT_EQ(o.fileName, "script.sql");
    EXPECT_EQ(o.title, "");
    EXPECT_EQ(o.initialDir, exeDir());
    EXPECT_FALSE(o.mustExist);
}

TEST_F(GridExport, HtmlByteForByteAndReadBack) {
    // Ids 1 and 2 plus a made-up row 4, whose name carries markup and a trailing blank, with a
    // NULL nota.
    exec(QStringLiteral("select id, nome, 'x'::text as nota from %1 where id < 3 union all "
                        "select 4, '<b>&amp; '::varchar(20), null order by 1")
             .arg(table));
    const QString path = out("pagina.html");
    const QByteArray html = exportAs("ttHTML", path);
    const QHeaderView& h = *ui().gd_dados->horizontalHeader();
    // Every header and body row carries this style, built from the palette's text colour.
    const QString s =
        QStringLiteral("STYLE=\"font-family: MS Sans Serif;font-size: 8 pt;color:%1;\"")
            .arg(color(QPalette::Text));
    QString expected =
        "<HTML>\r\n<HEAD>\r\n<TITLE>" + QDir::toNativeSeparators(path) +
        "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n"
        "<TABLE ALIGN=Center BORDER=\"1\" CELLPADDING=\"1\" CELLSPACING=\"0\" "
        "dir=\"LTR\" BGCOLOR=" +
        color(QPalette::Base) + ">\r\n<THEAD>\r\n<TR " + s + " BGCOLOR=" + color(QPalette::Button) +
        ">\r\n<TH colspan=\"3\" scope=\"colgroup\"></TH>\r\n</TR>\r\n<TR " + s + " ALIGN=left>\r\n";
    for (const char* title : {"id", "nome", "nota"})
        expected += QStringLiteral("<TD ALIGN=\"left\" SCOPE=\"col\" bgcolor=%1 RowSpan=\"2\">"
                                   "%2</TD>\r\n")
                        .arg(color(QPalette::Button), QLatin1String(title));
    expected += "</TR>\r\n<TR></TR>\r\n</THEAD>\r\n<TBODY>\r\n";
    const QStringList texts[] = {
        {"1", "abc", "(Memo)"}, {"2", "Beta", "(Memo)"}, {"4", "<b>&amp;", "(Memo)"}};
    // The second body row (r == 1) gets a white BGCOLOR and the others none. The first column is
    // aligned right and the others left, and each WIDTH is the column's width on screen.
    for (int r = 0; r < 3; ++r) {
        expected += "<TR VALIGN=\"TOP\" " + s + ">\r\n";
        for (int c = 0; c < 3; ++c)
            expected += QStringLiteral("<TD NOWRAP ALIGN=\"%1\"%2 WIDTH=\"%3\" SCOPE=\"row\">%4"
                                       "</TD>\r\n")
                            .arg(c == 0 ? "right" : "left", r == 1 ? " BGCOLOR=#FFFFFF" : "")
                            .arg(h.sectionSize(c))
                            .arg(texts[r][c]);
        expected += "</TR>\r\n";
    }
    expected += "</TBODY>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
    // All bytes are ASCII here, so Latin-1 decoding is exact.
    EXPECT_EQ(QString::fromLatin1(html), expected);

    const auto rows = htmlBodyRows(QString::fromLatin1(html));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1][1].text, "Beta");
    EXPECT_FALSE(rows[0][0].attributes.contains(QLatin1String("BGCOLOR")));
    EXPECT_TRUE(rows[1][0].attributes.contains(QLatin1String(" BGCOLOR=#FFFFFF ")));
    EXPECT_EQ(rows[2][1].text, "<b>&amp;") << "written unescaped, trailing blank removed";
    // The exported page is handed once to the desktop handler, with the path chosen in the dialog.
    EXPECT_EQ(opener.opened, QStringList{path}) << "shown with the desktop's program";

    // A null text is a non-breaking space; line breaks become <BR>.
    // Long text is written whole (only SYLK cuts it); a "~" in a title breaks the line.
    exec("select null::varchar(3) as a, E'x\\r\\ny  '::varchar(9) as \"b~c\", '" + longText() +
         "'::varchar(300) as longo");
    // longText's accents are written in Windows-1252, so the file is decoded the same way.
    const QString more = Cp1252::decode(exportAs("ttHTML", out("b.html")));
    const auto cells = htmlBodyRows(more);
    ASSERT_EQ(cells.size(), 1);
    EXPECT_EQ(cells[0][0].text, "&nbsp;");
    EXPECT_EQ(cells[0][1].text, "x<BR>y");
    // The whole 300 characters are kept apart from a trailing blank, which the writer removes.
    EXPECT_EQ(cells[0][2].text, longText().trimmed());
    EXPECT_TRUE(more.contains(QLatin1String("RowSpan=\"2\">b<BR>c</TD>")));

    exec("select '€ “x” – …'::varchar(12) as \"a,b;\"\"c\"\"\"");
    const QByteArray bytes = exportAs("ttHTML", out("c.html"));
    EXPECT_TRUE(bytes.contains("RowSpan=\"2\">a,b;\"c\"</TD>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(" SCOPE=\"row\">\x80 \x93x\x94 \x96 \x85</TD>"))
        << bytes.toStdString();
}

TEST_F(GridExport, SylkByteForByteAndOpenedByLibreOffice) {
    exec(QStringLiteral("select nome, valor from %1 order by id").arg(table));
    // In the SYLK file, column X1 is a "#" column holding the record number, and the result's
    // columns follow it. valor is written as quoted text with the system's decimal separator, so
    // the expected bytes are built with it; the NULL valor of row 3 is K"".
    const QByteArray sylk = exportAs("ttExcel", out("planilha.xls"));
    const QString d = QLocale::system().decimalPoint();
    const QByteArray expected =
        "ID;PW2W 3000;N;E\r\nP;PGeneral\r\nP;FMS Sans Serif;M160\r\nB;Y4;X3\r\nF;G;M255\r\n"
        "F;W1 1 10\r\nF;W2 2 20\r\nF;W3 3 20\r\n"
        "F;SLRTM0;FG0C;Y1;X1\r\nC;K\"#\"\r\n"
        "F;SLRTBM0;FG0L;Y1;X2\r\nC;K\"nome\"\r\nF;SLRTBM0;FG0L;Y1;X3\r\nC;K\"valor\"\r\n\r\n"
        "F;SLRTBM0;FG0L;Y2;X1\r\nC;K1\r\nF;SLTRBM0;FG0L;Y2;X2\r\nC;K\"abc\"\r\n"
        "F;SLTRBM0;FG0R;Y2;X3\r\nC;K\"1" +
        d.toLatin1() +
        "50\"\r\n"
        "F;SLRTBM0;FG0L;Y3;X1\r\nC;K2\r\nF;SLTRBM0;FG0L;Y3;X2\r\nC;K\"Beta\"\r\n"
        "F;SLTRBM0;FG0R;Y3;X3\r\nC;K\"20" +
        d.toLatin1() +
        "00\"\r\n"
        "F;SLRTBM0;FG0L;Y4;X1\r\nC;K3\r\nF;SLTRBM0;FG0L;Y4;X2\r\nC;K\"gama\"\r\n"
        "F;SLTRBM0;FG0R;Y4;X3\r\nC;K\"\"\r\nE";
    EXPECT_EQ(sylk, expected);

    QString error;
    // LibreOffice converts the file to CSV, so the file is read by a real spreadsheet program.
    const auto rows = libreOfficeCsv(out("planilha.xls"), QStringLiteral("SYLK"), &error);
    ASSERT_EQ(rows.size(), 4) << error.toStdString();
    EXPECT_EQ(rows[0], (QStringList{"#", "nome", "valor"}));
    // Only the first two cells are compared, since valor's text depends on the locale.
    EXPECT_EQ(rows[1].mid(0, 2), (QStringList{"1", "abc"}));
    EXPECT_EQ(rows[3], (QStringList{"3", "gama", ""}));
}

TEST_F(GridExport, SylkValuesByType) {
    // One column of each kind: float, date, timestamp, boolean, NULL int, text, NULL text, long
    // varchar, a varchar with a semicolon, and a large float.
    exec("select 0.1::float8 as f, date '2024-03-01' as d, timestamp '1900-01-01 06:00' as ts, "
         "true as b, null::int as ni, 'x'::text as m, null::text as nm, '" +
         longText() +
         "'::varchar(300) as \"longo~x\", 'a;b'::varchar(5) as sc, 1e20::float8 as big");
    const QString sylk = Cp1252::decode(exportAs("ttExcel", out("tipos.slk")));
    // Formats: General, then the date and date-time ones in order of first use.
    EXPECT_TRUE(sylk.startsWith(
        "ID;PW2W 3000;N;E\r\nP;PGeneral\r\nP;Pm/d/yyyy\r\nP;Pm/d/yyyy\\ h:mm\\ AM/PM\r\n"
        "P;FMS Sans Serif;M160\r\nB;Y2;X11\r\n"))
        << sylk.left(200).toStdString();
    // Numbers and dates are written unquoted with a P format index, 0 for General and 1 and 2 for
    // the date formats. The timestamp's .25 is 6:00, a quarter of a day. A boolean is the text
    // TRUE, and text columns show "(Memo)" or "" for NULL.
    const QStringList cells = {"F;P0;SLTRBM0;FG0R;Y2;X2\r\nC;K0.1\r\n",
                               "F;P1;SLTRBM0;FG0L;Y2;X3\r\nC;K45352\r\n",
                               "F;P2;SLTRBM0;FG0L;Y2;X4\r\nC;K2.25\r\n",
                               "F;SLTRBM0;FG0L;Y2;X5\r\nC;K\"TRUE\"\r\n",
                               "F;SLTRBM0;FG0R;Y2;X6\r\nC;K\"\"\r\n",
                               "F;SLTRBM0;FG0L;Y2;X7\r\nC;K\"(Memo)\"\r\n",
                               "F;SLTRBM0;FG0L;Y2;X8\r\nC;K\"\"\r\n",
                               "C;K\"" + QString(longText()).replace(";", ";;").left(255) +
                                   "\"\r\n",
                               "C;K\"longo\"\r\n",
                               "C;K\"a;;b\"\r\n",
                               "C;K1E20\r\n"};
    for (const QString& c : cells)
        EXPECT_TRUE(sylk.contains(c)) << c.toStdString();
    EXPECT_TRUE(sylk.endsWith("\r\nE"));

    // Windows-1252's letters from 0x80 to 0x9F in a character column; a
    // title with a comma, a semicolon (doubled) and double quotes.
    exec("select '€ “x” – …'::varchar(12) as \"a,b;\"\"c\"\"\"");
    const QByteArray bytes = exportAs("ttExcel", out("cp.slk"));
    EXPECT_TRUE(bytes.contains("\r\nC;K\"a,b;;\"c\"\"\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\r\nC;K\"\x80 \x93x\x94 \x96 \x85\"\r\n")) << bytes.toStdString();
    QString error;
    const auto rows = libreOfficeCsv(out("cp.slk"), QStringLiteral("SYLK"), &error);
    ASSERT_EQ(rows.size(), 2) << error.toStdString();
    EXPECT_EQ(rows[0], (QStringList{"#", "a,b;\"c\""}));
    EXPECT_EQ(rows[1], (QStringList{"1", "€ “x” – …"}));
    EXPECT_EQ(SylkExportWriter::generalNumber(-2.5e-5), "-2.5E-5");
    // Up to 15 significant digits are kept. 123456789012345 has 15 and stays plain, while 1e15
    // needs 16 and switches to an exponent.
    EXPECT_EQ(SylkExportWriter::generalNumber(1.0 / 3), "0.333333333333333");
    // Where the general form turns to an exponent, and a negative zero.
    EXPECT_EQ(SylkExportWriter::generalNumber(123456789012345.0), "123456789012345");
    EXPECT_EQ(SylkExportWriter::generalNumber(1e15), "1E15");
    EXPECT_EQ(SylkExportWriter::generalNumber(1.5e-300), "1.5E-300");
    EXPECT_EQ(SylkExportWriter::generalNumber(0.0001), "0.0001");
    // A negative zero is written as plain 0.
    EXPECT_EQ(SylkExportWriter::generalNumber(-0.0), "0");
}

// Every line break inside a text, lone or CR LF, even at position 0 or in
// a title, is one blank: a break would end the record early for readers.
TEST_F(GridExport, SylkLineBreaksInTextsAreBlanks) {
    exec("select ('a' || chr(10) || 'b')::varchar(5) as lf, ('a' || chr(13) || 'b')::varchar(5) "
         "as cr, ('a' || chr(13) || chr(10) || 'b')::varchar(5) as crlf, "
         "(chr(10) || 'x')::varchar(5) as \"t\nt\"");
    // X1 is the "#" column, so lf, cr, crlf and the title "t\nt" are X2 to X5. The value starting
    // with a break becomes " x" with its blank kept.
    const QByteArray bytes = exportAs("ttExcel", out("quebras.slk"));
    for (const char* c :
         {"Y1;X5\r\nC;K\"t t\"\r\n", "Y2;X2\r\nC;K\"a b\"\r\n", "Y2;X3\r\nC;K\"a b\"\r\n",
          "Y2;X4\r\nC;K\"a b\"\r\n", "Y2;X5\r\nC;K\" x\"\r\n"})
        EXPECT_TRUE(bytes.contains(c)) << c << "\n" << bytes.toStdString();
    QString error;
    const auto rows = libreOfficeCsv(out("quebras.slk"), QStringLiteral("SYLK"), &error);
    ASSERT_EQ(rows.size(), 2) << error.toStdString();
    EXPECT_EQ(rows[0], (QStringList{"#", "lf", "cr", "crlf", "t t"}));
    EXPECT_EQ(rows[1], (QStringList{"1", "a b", "a b", "a b", " x"}));
}

// The exporter puts the grid back: the same record at the same screen row,
// the same cell column, the user's column order, which the file follows.
TEST_F(GridExport, GridKeepsItsRecordScrollAndColumns) {
    exec("select g as id, ('n' || g)::varchar(9) as nome, g * 2 as dobro "
         "from generate_series(1, 300) g");
    // The returned count is not used; the call is made for its effect on the query before the grid
    // is moved about.
    probe().query()->RecordCount();
    QTableView& grid = *ui().gd_dados;
    QHeaderView& header = *grid.horizontalHeader();
    // Visual order becomes dobro, id, nome, while the logical indexes stay unchanged.
    header.moveSection(2, 0); // dobro, id, nome
    // Logical column 1 is id; 77 is later looked for in the export.
    header.resizeSection(1, 77);
    grid.setCurrentIndex(model().index(150, 1));
    grid.scrollTo(model().index(150, 1), QAbstractItemView::PositionAtCenter);
    pump();
    ASSERT_EQ(probe().query()->currentRow(), 150);
    const int scroll = grid.verticalScrollBar()->value();
    // A nonzero scroll makes it meaningful to check that the export restores the position.
    ASSERT_GT(scroll, 0);

    TwwExportOptions& e = probe().resultGrid().ExportOptions();
    e.ExportType = wwgetTxt;
    e.FileName = out("ordem.txt");
    e.Options = {esoShowHeader, esoDblQuoteFields};
    // Export is called directly on the grid's options, without the command or its file dialog.
    e.Export();
    pump();
    EXPECT_EQ(probe().query()->currentRow(), 150);
    EXPECT_EQ(grid.currentIndex().row(), 150);
    EXPECT_EQ(grid.currentIndex().column(), 1);
    EXPECT_EQ(grid.verticalScrollBar()->value(), scroll);
    EXPECT_EQ(header.visualIndex(2), 0);
    EXPECT_EQ(header.sectionSize(1), 77);
    QFile f(out("ordem.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Split at LF only, so each line keeps its CR.
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_EQ(lines[0], "\"dobro\",\"id\",\"nome\"\r");
    EXPECT_EQ(lines[300], "\"600\",\"300\",\"n300\"\r");

    // HTML widths are the columns' widths on screen.
    e.ExportType = wwgetHTML;
    e.FileName = out("larg.html");
    e.Export();
    QFile h(out("larg.html"));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const auto rows = htmlBodyRows(QString::fromLatin1(h.readAll()));
    // The width of 77 set on screen appears in the exported cell's attributes.
    EXPECT_TRUE(rows[0][2].attributes.contains(QLatin1String("WIDTH=\"77\"")));
}

// The user drags a column by its title to another place, as the mouse
// does it; the export of each grid format follows the new order, and the
// next result starts in its own order again.
TEST_F(GridExport, ColumnDraggedByTheUserLeadsTheExport) {
    exec("select 1 as id, 'a'::varchar(3) as nome, 2 as dobro");
    QTableView& grid = *ui().gd_dados;
    QHeaderView& header = *grid.horizontalHeader();
    // A wider view keeps all three titles visible, so both ends of the drag fall on titles.
    grid.resize(600, 300);
    pump();
    auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        // Events go at half the header's height, straight to the viewport, which is where
        // QHeaderView handles mouse input.
        const QPointF at(x, header.height() / 2);
        QMouseEvent e(type, at, header.viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(header.viewport(), &e);
    };
    // The drag starts in the middle of the last title and ends 2 pixels into the first.
    const int from = header.sectionViewportPosition(2) + header.sectionSize(2) / 2;
    const int to = header.sectionViewportPosition(0) + 2;
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Moves in steps of 5 pixels, so the header sees motion past its drag threshold before the
    // drop.
    for (int x = from; x >= to; x -= 5)
        mouse(QEvent::MouseMove, x, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    pump();
    ASSERT_EQ(header.visualIndex(2), 0) << "the drag moved no column";

    EXPECT_EQ(exportAs("ttScript", out("ordem.sql")),
              QByteArray("\"dobro\",\"id\",\"nome\"\r\n\"2\",\"1\",\"a\"\r\n"));
    QString error;
    exportAs("ttExcel", out("ordem.slk"));
    const auto rows = libreOfficeCsv(out("ordem.slk"), QStringLiteral("SYLK"), &error);
    ASSERT_EQ(rows.size(), 2) << error.toStdString();
    // The "#" column stays first, and the moved order follows it.
    EXPECT_EQ(rows[0], (QStringList{"#", "dobro", "id", "nome"}));
    EXPECT_EQ(rows[1], (QStringList{"1", "2", "1", "a"}));
    const QByteArray html = exportAs("ttHTML", out("ordem.html"));
    EXPECT_LT(html.indexOf(">dobro</TD>"), html.indexOf(">id</TD>")) << html.toStdString();
    // indexOf gives -1 when a title is missing, which would pass the previous check, so the title
    // must also be found.
    EXPECT_GE(html.indexOf(">dobro</TD>"), 0) << html.toStdString();

    exec("select 1 as id, 'a'::varchar(3) as nome, 2 as dobro");
    // A new result resets the visual order, so dobro is back at position 2.
    EXPECT_EQ(header.visualIndex(2), 2);
}

#include "gridexport_db.moc"
