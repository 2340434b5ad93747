// Batch copy of a PostgreSQL result into the four local table types, each
// read back by a reader that is not ours: python3-dbf and LibreOffice for
// dBase and FoxPro, pxlib's own reader for Paradox; the ASCII table by its
// schema. Failures leave the table that was there before.
#include "engine/enginefixture.h"

#include "engine/engineerror.h"
#include "export/batchmove.h"
#include "export/dbfwriter.h"
#include "export/localtable.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "support/filereaders.h"
#include "support/qtprinters.h"
#include "support/statewait.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <cstring>
// pxlib's header has no C++ linkage of its own.
extern "C" {
#include <paradox.h>
}

namespace {

// One record's bytes of a field, found by the lengths the table's header
// gives (python-dbf strips a character field's blanks, so its width is read
// here).
QByteArray rawField(const QString& path, int record, const QByteArray& field) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<no file>";
    const QByteArray d = f.readAll();
    // Reads a little-endian 16-bit value, taking each byte as unsigned before shifting so that a
    // byte above 0x7F does not sign-extend into the result.
    const auto word = [&](int at) { return int(quint8(d[at])) | int(quint8(d[at + 1])) << 8; };
    // In the dBase header, the header's length sits at byte 8 and each record's length at byte 10;
    // both are needed to find a record's start.
    const int headerLength = word(8), recordLength = word(10);
    // Field offsets within a record count from 1, because the record's first byte is the deletion
    // flag and no field occupies it.
    int offset = 1; // the deletion flag
    // Field descriptors are 32 bytes each and begin after the 32-byte file header. The scan stops
    // at the header's end or at the carriage return that ends the descriptor list, whichever comes
    // first.
    for (int at = 32; at + 32 <= headerLength && d[at] != '\r'; at += 32) {
        // Byte 16 of a descriptor holds the field's width; it is read unsigned so that widths up
        // to 255 come out positive.
        const int length = quint8(d[at + 16]);
        // The stored name is NUL-terminated within its 11 bytes. Upper-casing it means callers
        // pass the name in capitals, whatever case the file holds.
        if (QByteArray(d.constData() + at).left(11).toUpper() == field) {
            // Worked example: the fields before NAME are ID 11, BIG 20, AMOUNT 14, DAY 8, STAMP 23
            // and FLAG 1, which add up to 77. NAME therefore starts at byte 78 of a record. The
            // record index is widened before the multiply.
            const qsizetype start = headerLength + qsizetype(record) * recordLength + offset;
            // A file cut short returns a marker text instead of reading past its data, so the
            // caller's comparison shows what went wrong.
            return start + length <= d.size() ? d.mid(start, length) : "<short file>";
        }
        // A field that does not match still moves the offset on by its width, keeping the running
        // sum equal to the next field's start.
        offset += length;
    }
    return "<no field>";
}

// 300 characters, accented, longer than any character field.
QString longText() {
    QString s;
    // Each piece is nine characters, because the number is zero-padded to three digits. Forty
    // pieces make 360 characters, so the cut to 300 always ends partway into a piece.
    for (int i = 0; i < 40; ++i)
        s += QStringLiteral("ação-%1 ").arg(i, 3, 10, QLatin1Char('0'));
    return s.left(300);
}

} // namespace

// The fixture builds a three-row source table in the test schema: two rows of edge values and one
// row that is null in every column but id. It then opens an ordered query on its own connection,
// so each test can copy that result into a temporary folder with copyTo.
class LocalTables : public EngineDb {
protected:
    void SetUp() override {
        EngineDb::SetUp();
        // Stops when the base set-up skipped the test or failed, so no tables are created for a
        // test that will not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        admin("CREATE TABLE " + schema +
              ".src (id int, big bigint, amount numeric(12,2), day date, stamp timestamp, "
              "flag boolean, name varchar(40), note text, ratio double precision)");
        // Row 1 carries 9007199254740993, which is 2^53 + 1 and one past what a double holds
        // exactly. It also has a leap day, milliseconds, accented text and the 300-character note.
        // Row 2 has negatives and a name with a comma and quotes. Row 3 is null except for id.
        admin("INSERT INTO " + schema +
              ".src VALUES (1, 9007199254740993, 1234567890.12, '2024-02-29', "
              "'2024-02-29 23:59:58.123', true, 'Ação café', '" +
              longText() +
              "', 0.1), (2, -5, -0.50, '1999-12-31', '1999-12-31 00:00:00', false, "
              "'x,\"y\"', 'short', -12345.678), (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
              "NULL)");
        db = connect("PG");
        q.setDatabase(db.get());
        // Ordering by id makes row index 0, 1 and 2 line up with ids 1, 2 and 3 in every check.
        open("select * from " + schema + ".src order by id");
    }
    void TearDown() override {
        // The query is closed before the connection is released, because q was given only the raw
        // pointer from db.get().
        q.Close();
        db.reset();
        EngineDb::TearDown();
    }
    void open(const QString& sql) {
        // Closing first lets a test reuse the same query with new SQL. First() puts the cursor on
        // the first record before any copy starts.
        q.Close();
        q.setSQL(sql);
        q.Open();
        q.First();
    }
    QString path(const QString& name) const { return out.filePath(name); }
    // The export command's batch copy of the whole result.
    int copyTo(const QString& name, TTableType type, std::function<void(int)> progress = {}) {
        // The destination folder is given with a trailing separator, and the table name is the
        // file name. The table type alone picks the file format.
        table.setDatabaseName(out.path() + QLatin1Char('/'));
        table.setTableName(name);
        table.setTableType(type);
        TBatchMove move;
        move.setSource(&q);
        move.setDestination(&table);
        move.setMode(batCopy);
        // The record count is handed over before Execute, and the progress callback gets the
        // running moved count. An exception thrown from the callback ends the copy, as the failure
        // tests rely on.
        move.setRecordCount(q.RecordCount());
        move.setProgress(std::move(progress));
        move.Execute();
        // Returns the number of records the batch move reports as moved; the tests compare it with
        // the expected row count.
        return move.MovedCount();
    }
    QStringList filesInDir() const {
        // Hidden files are listed too, so a leftover dot-file from a failed copy would show up.
        // Sorting by name makes two listings comparable with EXPECT_EQ.
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QJsonObject dbf(const QString& name) {
        QString error;
        // An empty object means the reader failed; the error text is printed with the expectation
        // so the cause is visible.
        const QJsonObject t = readDbf(path(name), &error);
        EXPECT_FALSE(t.isEmpty()) << error.toStdString();
        return t;
    }
    static QString cell(const QJsonObject& t, int row, int column) {
        const QJsonValue v = t["rows"].toArray()[row].toArray()[column];
        // Turns a JSON cell into text: null becomes "<null>", a boolean becomes true or false, and
        // anything else goes through QVariant, so numbers and strings compare as text.
        if (v.isNull())
            return QStringLiteral("<null>");
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return v.toVariant().toString();
    }

    // The connection is owned here and outlives q, which only points at it.
    std::unique_ptr<Database> db;
    Query q;
    TTable table;
    // The temporary folder is removed with the fixture, so each test starts with an empty folder.
    QTemporaryDir out; // the exported tables only
};

// dBase and FoxPro hold the same values; only the version and memo file differ.
TEST_F(LocalTables, DBaseAndFoxProTablesReadBackByPythonDbf) {
    // Each case pairs a table type with its file, the version byte its header must carry and the
    // memo file its note column must produce.
    struct Case {
        TTableType type;
        const char* file;
        int version;
        const char* memo;
    };
    for (const Case& c : {Case{ttDBase, "clientes.dbf", 0x83, "clientes.dbt"},
                          Case{ttFoxPro, "fox.dbf", 0xF5, "fox.fpt"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(copyTo(QLatin1String(c.file), c.type), 3);
        EXPECT_TRUE(QFile::exists(path(QLatin1String(c.memo))));
        const QJsonObject t = dbf(QLatin1String(c.file));
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(t["version"].toInt(), c.version);
        // Only the presence of 1252 in the reader's code page name is checked, whatever the reader
        // calls it.
        EXPECT_TRUE(t["codepage"].toString().contains(QLatin1String("1252")));
        QStringList fields;
        // The reader gives each field as an array of name, type letter, length and decimals,
        // formatted here as "NAME T(len,dec)".
        for (const QJsonValue& f : t["fields"].toArray()) {
            const QJsonArray a = f.toArray();
            fields << QStringLiteral("%1 %2(%3,%4)")
                          .arg(a[0].toString().toUpper(), a[1].toString())
                          .arg(a[2].toInt())
                          .arg(a[3].toInt());
        }
        // The widths follow from the source types. The int minimum with its sign is 11 characters
        // and the bigint minimum is 20. numeric(12,2) needs 12 digits plus point plus sign, which
        // is 14. The timestamp text "2024-02-29 23:59:58.123" is 23 characters.
        EXPECT_EQ(fields, (QStringList{"ID N(11,0)", "BIG N(20,0)", "AMOUNT N(14,2)", "DAY D(8,0)",
                                       "STAMP C(23,0)", "FLAG L(1,0)", "NAME C(40,0)",
                                       "NOTE M(10,0)", "RATIO N(10,3)"}));
        ASSERT_EQ(t["rows"].toArray().size(), 3);
        // Integers beyond a double's 53 bits arrive whole.
        EXPECT_EQ(cell(t, 0, 0), "1");
        // Read through a double, this value would round to 9007199254740992, so an exact match
        // shows the digits were written as text.
        EXPECT_EQ(cell(t, 0, 1), "9007199254740993");
        EXPECT_EQ(cell(t, 0, 2), "1234567890.12");
        EXPECT_EQ(cell(t, 0, 3), "2024-02-29");
        EXPECT_EQ(cell(t, 0, 4), "2024-02-29 23:59:58.123");
        EXPECT_EQ(cell(t, 0, 5), "true");
        // Character fields come back padded with blanks to their width, hence the trim.
        EXPECT_EQ(cell(t, 0, 6).trimmed(), QString("Ação café"));
        // Accented letters are one byte each, and the blanks fill the width.
        EXPECT_EQ(rawField(path(QLatin1String(c.file)), 0, "NAME"),
                  QByteArray("A\xE7\xE3o caf\xE9").leftJustified(40, ' '));
        // The whole 300 characters survive because the note goes to the memo file, not to a
        // fixed-width field.
        EXPECT_EQ(cell(t, 0, 7), longText());
        EXPECT_EQ(cell(t, 0, 8), "0.1");
        EXPECT_EQ(cell(t, 1, 1), "-5");
        // The reader drops the trailing zero that numeric(12,2) printed, so -0.50 reads back as
        // -0.5.
        EXPECT_EQ(cell(t, 1, 2), "-0.5");
        EXPECT_EQ(cell(t, 1, 5), "false");
        EXPECT_EQ(cell(t, 1, 6).trimmed(), QString("x,\"y\""));
        EXPECT_EQ(cell(t, 1, 8), "-12345.678");
        // Nulls are each field type's blank.
        const QStringList blanks = {"<null>", "<null>", "<null>", "", "<null>", "", "", "<null>"};
        for (int col = 1; col < 9; ++col)
            EXPECT_EQ(cell(t, 2, col).trimmed(), blanks[col - 1]) << "column " << col;
    }
}

TEST_F(LocalTables, LibreOfficeOpensTheDBaseTable) {
    ASSERT_EQ(copyTo(QStringLiteral("lo.dbf"), ttDBase), 3);
    QString error;
    const QList<QStringList> rows =
        libreOfficeCsv(path(QStringLiteral("lo.dbf")), QStringLiteral("dBase:ANSI"), &error);
    // Four rows are expected: LibreOffice's header row plus the three records.
    ASSERT_EQ(rows.size(), 4) << error.toStdString();
    // Only the start of the header is checked, since LibreOffice may add the type and size to the
    // column name.
    EXPECT_TRUE(rows[0][0].startsWith(QLatin1String("ID"))) << rows[0][0].toStdString();
    EXPECT_EQ(rows[1][6], QString("Ação café"));
    EXPECT_EQ(rows[1][7], longText());
    // Unlike python-dbf, LibreOffice keeps both declared decimals of row 2's amount.
    EXPECT_EQ(rows[2][2], "-0.50");
}

namespace {

// pxlib's reader, with its record values as text.
struct ParadoxTable {
    // Each entry is "name type(length,decimals)", with the type given as pxlib's numeric code.
    QStringList fields; // name type length decimals
    QList<QStringList> rows;
    QString error;
};

// Messages other than warnings are gathered into the QString passed as the callback's data, each
// followed by a space.
void onPxError(pxdoc_t*, int type, const char* message, void* data) {
    if (type != PX_Warning)
        *static_cast<QString*>(data) += QString::fromLocal8Bit(message) + QLatin1Char(' ');
}

ParadoxTable readParadox(const QString& db, const QString& mb) {
    ParadoxTable out;
    // The address of out.error is what reaches onPxError as its data argument.
    pxdoc_t* px = PX_new3(onPxError, nullptr, nullptr, nullptr, &out.error);
    // When the table cannot be opened, the result has no rows, and the gathered error text
    // explains why.
    if (PX_open_file(px, QFile::encodeName(db).constData()) < 0) {
        PX_delete(px);
        return out;
    }
    // pxlib 0.6.8 overruns a buffer when it lists the blocks of a blob file
    // whose size is a whole number of 4 KiB blocks; reading needs no list,
    // so it reads a copy one byte longer, which skips the listing.
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("copy.mb"));
    // Only done when a blob file exists; tests of tables without memo fields pass an empty path.
    if (QFile::exists(mb)) {
        QFile::copy(mb, copy);
        QFile f(copy);
        f.open(QIODevice::Append);
        // Appends the single extra byte, so the copy's size is no longer a whole number of blocks.
        f.write("\0", 1);
        f.close();
        PX_set_blob_file(px, QFile::encodeName(copy).constData());
    }
    pxfield_t* f = PX_get_fields(px);
    for (int i = 0; i < PX_get_num_fields(px); ++i)
        out.fields << QStringLiteral("%1 %2(%3,%4)")
                          .arg(Cp1252::decode(f[i].px_fname))
                          .arg(int(f[i].px_ftype))
                          .arg(f[i].px_flen)
                          .arg(f[i].px_fdc);
    // Each value through pxlib's own decoder, which reports blanks (nulls).
    QByteArray record(PX_get_recordsize(px), '\0');
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        PX_get_record(px, r, record.data());
        QStringList row;
        char* data = record.data();
        // After the increment, f[i - 1] is the field just handled, so data steps by its width to
        // the next packed field.
        for (int i = 0; i < PX_get_num_fields(px); ++i, data += f[i - 1].px_flen) {
            const int len = f[i].px_flen;
            char* text = nullptr;
            long l = 0;
            short s = 0;
            double d = 0;
            char b = 0;
            int mod = 0, size = 0;
            int got = 0;
            QString value;
            switch (f[i].px_ftype) {
            case pxfAlpha: got = PX_get_data_alpha(px, data, len, &text); break;
            case pxfBCD:
                // A BCD value is decoded to text using the field's decimal count.
                got =
                    PX_get_data_bcd(px, reinterpret_cast<unsigned char*>(data), f[i].px_fdc, &text);
                break;
            case pxfMemoBLOb:
                got = PX_get_data_blob(px, data, len, &mod, &size, &text);
                // The blob's bytes are decoded with the size pxlib reports rather than up to a NUL
                // byte.
                if (got > 0 && text)
                    value = Cp1252::decode(QByteArray(text, size));
                break;
            case pxfNumber:
            case pxfCurrency:
            case pxfTimestamp:
                got = PX_get_data_double(px, data, len, &d);
                // Seventeen significant digits keep the double whole, so 0.1 shows as
                // 0.10000000000000001.
                value = QString::number(d, 'g', 17);
                break;
            case pxfShort:
                got = PX_get_data_short(px, data, len, &s);
                value = QString::number(s);
                break;
            case pxfLogical:
                got = PX_get_data_byte(px, data, len, &b);
                // A logical field reads as 0 or 1, so false stays distinct from a blank.
                value = QString::number(int(b));
                break;
            default:
                // pxlib 0.6.8 tests eight bytes of a four-byte blank, so a
                // blank is checked here: four zero bytes.
                got =
                    QByteArray(data, 4).count('\0') == 4 ? 0 : PX_get_data_long(px, data, len, &l);
                value = QString::number(l);
            }
            // Alpha and BCD fields leave their text in text with value unset; it is decoded from
            // Windows-1252 here.
            if (text && value.isEmpty())
                value = Cp1252::decode(QByteArray(text));
            // Text that pxlib allocated is released through the document's own free function.
            if (text)
                px->free(px, text);
            // A positive result from pxlib's getter means a value is present; anything else is
            // taken as blank.
            row << (got > 0 ? value : QStringLiteral("<null>"));
        }
        out.rows << row;
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

} // namespace

TEST_F(LocalTables, ParadoxTableReadBackByPxlib) {
    ASSERT_EQ(copyTo(QStringLiteral("vendas.db"), ttParadox), 3);
    const ParadoxTable t =
        readParadox(path(QStringLiteral("vendas.db")), path(QStringLiteral("vendas.mb")));
    ASSERT_EQ(t.rows.size(), 3) << t.error.toStdString();
    // The blob file's size is a whole number of 4 KiB blocks, so this table exercises the
    // one-byte-longer copy in readParadox.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("vendas.mb"))).size() % 4096, 0);
    EXPECT_EQ(t.fields, (QStringList{QStringLiteral("id %1(4,0)").arg(pxfLong),
                                     QStringLiteral("big %1(17,0)").arg(pxfBCD),
                                     QStringLiteral("amount %1(17,2)").arg(pxfBCD),
                                     QStringLiteral("day %1(4,0)").arg(pxfDate),
                                     QStringLiteral("stamp %1(8,0)").arg(pxfTimestamp),
                                     QStringLiteral("flag %1(1,0)").arg(pxfLogical),
                                     QStringLiteral("name %1(40,0)").arg(pxfAlpha),
                                     QStringLiteral("note %1(50,0)").arg(pxfMemoBLOb),
                                     QStringLiteral("ratio %1(8,0)").arg(pxfNumber)}));
    // The expected day comes from pxlib's own date conversion shifted by a fixed offset, so the
    // check does not depend on this test's date arithmetic.
    const long day = PX_GregorianToSdn(2024, 2, 29) - 1721425;
    const QStringList first = {"1",
                               "9007199254740993.",
                               "1234567890.12",
                               QString::number(day),
                               QString::number(day * 86400000.0 + 86398123, 'g', 17),
                               "1",
                               "Ação café",
                               longText(),
                               "0.10000000000000001"};
    EXPECT_EQ(t.rows[0], first);
    // Row 2's BCD values are compared as numbers, so the exact text pxlib prints for them does not
    // matter.
    EXPECT_EQ(t.rows[1][1].toDouble(), -5);
    EXPECT_EQ(t.rows[1][2].toDouble(), -0.5);
    // Row 2 holds false, which must read back as the stored 0 and not as a blank.
    EXPECT_EQ(t.rows[1][5], "0") << "false is a value, not a blank";
    EXPECT_EQ(t.rows[1][6], "x,\"y\"");
    EXPECT_EQ(t.rows[1][7], "short");
    // Row 3 must read back blank in every column except id.
    for (int c = 1; c < 9; ++c)
        EXPECT_EQ(t.rows[2][c], "<null>") << c;

    // More data blocks than the writer keeps in memory at once.
    open("select g as id, ('linha ' || g)::varchar(60) as texto from generate_series(1, 20000) g");
    // 20000 rows of up to 60 characters each fill more blocks than the writer holds at once, so
    // blocks must be written out and linked as it goes.
    ASSERT_EQ(copyTo(QStringLiteral("muitos.db"), ttParadox), 20000);
    // This table has no memo field, so no blob file is given.
    const ParadoxTable big = readParadox(path(QStringLiteral("muitos.db")), QString());
    ASSERT_EQ(big.rows.size(), 20000) << big.error.toStdString();
    // The samples span the first, middle and last blocks; row r holds id r + 1.
    for (int r : {0, 777, 10000, 19999})
        EXPECT_EQ(big.rows[r],
                  (QStringList{QString::number(r + 1), QStringLiteral("linha %1").arg(r + 1)}));
}

TEST_F(LocalTables, AsciiTableMatchesItsSchema) {
    ASSERT_EQ(copyTo(QStringLiteral("texto.txt"), ttASCII), 3);
    QFile sch(path(QStringLiteral("texto.sch")));
    ASSERT_TRUE(sch.open(QIODevice::ReadOnly));
    // The schema's lines end in CRLF. The first three lines name the table, a fixed-width layout
    // and the character set.
    const QStringList schema = Cp1252::decode(sch.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(schema.mid(0, 3), (QStringList{"[texto]", "FILETYPE=FIXED", "CHARSET=ANSIINTL"}));
    QFile txt(path(QStringLiteral("texto.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QByteArray data = txt.readAll();
    // Field lines give name, type, width, decimals and offset.
    struct Def {
        QString name;
        QString type;
        int width;
        int offset;
    };
    QList<Def> defs;
    for (const QString& line : schema) {
        if (!line.startsWith(QLatin1String("Field")))
            continue;
        // After the '=', the items are name, type, width, decimals and offset. The decimals item
        // is not used here.
        const QStringList p = line.mid(line.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
        defs.append({p[0], p[1], p[2].toInt(), p[4].toInt()});
    }
    ASSERT_EQ(defs.size(), 9);
    EXPECT_EQ(defs[2].type, "NUMBER");
    EXPECT_EQ(defs[7].type, "CHAR");
    // The note gets a fixed field as wide as the longest value, which is the 300-character text.
    EXPECT_EQ(defs[7].width, 300);
    // Offsets are counted from 0 within a line. Each line is the last field's end plus the two
    // bytes of CRLF.
    const int length = defs.last().offset + defs.last().width + 2;
    ASSERT_EQ(data.size(), 3 * length);
    auto value = [&](int row, int col) {
        return Cp1252::decode(data.mid(row * length + defs[col].offset, defs[col].width)).trimmed();
    };
    EXPECT_EQ(value(0, 1), "9007199254740993");
    EXPECT_EQ(value(0, 2), "1234567890.12");
    EXPECT_EQ(value(0, 3), "2024-02-29");
    // The ASCII table writes true as T.
    EXPECT_EQ(value(0, 5), "T");
    EXPECT_EQ(value(0, 6), QString("Ação café"));
    EXPECT_EQ(value(0, 7), longText().trimmed());
    // The ASCII table keeps numeric(12,2)'s two decimals as written.
    EXPECT_EQ(value(1, 2), "-0.50");
    EXPECT_EQ(value(1, 8), "-12345.678");
    // The last line is ended by CRLF, like every other line.
    EXPECT_EQ(data.mid(3 * length - 2), "\r\n");
    for (int c = 1; c < 9; ++c)
        EXPECT_EQ(value(2, c), "") << c;
}

// A join's two id columns, names equal but for their case or only after
// shortening, and a name with a comma, a semicolon and double quotes: every
// table type keeps each column apart under a name of its own, as its
// independent reader sees it, with each value under its own name.
TEST_F(LocalTables, RepeatedAndAwkwardNamesStayApartInEveryTableType) {
    open("select a.id, b.id, 3 as \"ID\", 'a'::varchar(5) as quantidade_vendida_no_periodo_a, "
         "'b'::varchar(5) as quantidade_vendida_no_periodo_b, "
         "'c'::varchar(5) as \"preço; \"\"líquido\"\", R$\" "
         "from (values (1)) a(id) join (values (2)) b(id) on true");
    // Six columns come through even though three share the name id once case is ignored.
    ASSERT_EQ(q.FieldCount(), 6);
    const QStringList values = {"1", "2", "3", "a", "b", "c"};
    // Checks the exact names, then that no two names are equal once upper-cased, since case alone
    // does not keep fields apart.
    auto expectApart = [&](const QStringList& names, const QStringList& expected) {
        EXPECT_EQ(names, expected);
        QStringList upper;
        for (const QString& n : names)
            upper << n.toUpper();
        upper.removeDuplicates();
        EXPECT_EQ(upper.size(), 6) << names.join(' ').toStdString();
    };
    // dBase names are at most 10 characters. The second long name is cut to 8 and given _1.
    // Characters that are not allowed become underscores: "preço; \"líquido\"" keeps P, R, E, O
    // and L, giving PRE_O___L_.
    const QStringList dbfNames = {"ID", "ID_1", "ID_2", "QUANTIDADE", "QUANTIDA_1", "PRE_O___L_"};
    for (const auto& [type, file] : {std::pair{ttDBase, "nomes.dbf"}, {ttFoxPro, "fnomes.dbf"}}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(copyTo(QLatin1String(file), type), 1);
        const QJsonObject t = dbf(QLatin1String(file));
        QStringList names;
        for (const QJsonValue& f : t["fields"].toArray())
            names << f.toArray()[0].toString().toUpper();
        expectApart(names, dbfNames);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(cell(t, 0, c).trimmed(), values[c]) << c;
    }
    {
        SCOPED_TRACE("paradox");
        // Paradox keeps the names' case, so the third id, which is "ID", still needs _2 to differ
        // from id when case is ignored.
        ASSERT_EQ(copyTo(QStringLiteral("nomes.db"), ttParadox), 1);
        const ParadoxTable t =
            readParadox(path(QStringLiteral("nomes.db")), path(QStringLiteral("nomes.mb")));
        ASSERT_EQ(t.rows.size(), 1) << t.error.toStdString();
        QStringList names;
        for (const QString& f : t.fields)
            names << f.left(f.lastIndexOf(QLatin1Char(' ')));
        // The long names are cut to 25 characters; the second becomes 23 characters plus _1. The
        // awkward name is kept as it is.
        expectApart(names, {"id", "id_1", "ID_2", "quantidade_vendida_no_per",
                            "quantidade_vendida_no_p_1", "preço; \"líquido\", R$"});
        EXPECT_EQ(t.rows[0], values);
    }
    {
        SCOPED_TRACE("ascii");
        ASSERT_EQ(copyTo(QStringLiteral("nomes.txt"), ttASCII), 1);
        QFile sch(path(QStringLiteral("nomes.sch")));
        ASSERT_TRUE(sch.open(QIODevice::ReadOnly));
        QFile txt(path(QStringLiteral("nomes.txt")));
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
        const QByteArray data = txt.readAll();
        QStringList names;
        for (const QString& line : Cp1252::decode(sch.readAll()).split(QStringLiteral("\r\n"))) {
            if (!line.startsWith(QLatin1String("Field")))
                continue;
            // name, type, width, decimals, offset: a comma in a name would
            // make more items and move every one after it.
            const QStringList p =
                line.mid(line.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
            // Exactly five items per field line shows that the comma in the name was replaced; the
            // expected name has an underscore before R$.
            ASSERT_EQ(p.size(), 5) << line.toStdString();
            names << p[0];
            // With one row, a field's offset is its position in the file.
            EXPECT_EQ(Cp1252::decode(data.mid(p[4].toInt(), p[2].toInt())).trimmed(),
                      values[names.size() - 1])
                << line.toStdString();
        }
        expectApart(names, {"id", "id_1", "ID_2", "quantidade_vendida_no_periodo_a",
                            "quantidade_vendida_no_periodo_b", "preço; \"líquido\"_ R$"});
    }
}

// A failure half way through, or a stop asked for by the progress callback,
// leaves the earlier table and its memo file as they were, and no
// temporary file behind.
TEST_F(LocalTables, FailureHalfWayKeepsTheEarlierTable) {
    ASSERT_EQ(copyTo(QStringLiteral("keep.dbf"), ttDBase), 3);
    // The folder's listing and the first table's bytes are taken before the failing copies, so
    // both can be compared afterwards.
    const QStringList before = filesInDir();
    QFile dbfFile(path(QStringLiteral("keep.dbf")));
    ASSERT_TRUE(dbfFile.open(QIODevice::ReadOnly));
    const QByteArray old = dbfFile.readAll();
    dbfFile.close();

    // The second record's date is one no table can hold.
    open("select * from (values (1, date '2024-01-01'), (2, date 'infinity'), (3, null)) "
         "as v(id, quando)");
    try {
        copyTo(QStringLiteral("keep.dbf"), ttDBase);
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), "Field quando: the date infinity cannot be stored in a table.");
    }
    // After the failure, the source cursor has been put back on record 1.
    EXPECT_EQ(q.RecNo(), 1) << "the source is back on its record";

    open("select * from " + schema + ".src order by id");
    int seen = 0;
    // The callback throws once two records are reported moved. Abort must come out of copyTo
    // unchanged, and the table must stay as it was.
    EXPECT_THROW(copyTo(QStringLiteral("keep.dbf"), ttDBase,
                        [&](int moved) {
                            seen = moved;
                            if (moved == 2)
                                throw Abort();
                        }),
                 Abort);
    EXPECT_EQ(seen, 2);
    // The same file list shows that no temporary or partial file remains and that the memo file is
    // still there.
    EXPECT_EQ(filesInDir(), before);
    ASSERT_TRUE(dbfFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(dbfFile.readAll(), old);
}

TEST_F(LocalTables, FieldsATypeCannotHoldAreNamed) {
    open("select 1 as id, '\\x00ff'::bytea as foto, 12345678901234567890.5::numeric as grande");
    struct Case {
        TTableType type;
        const char* file;
        const char* message;
    };
    // Both types refuse foto, which comes before grande, so the message names foto.
    for (const Case& c : {Case{ttDBase, "b.dbf",
                               "Field foto: binary values (ftBlob) cannot be stored in a dBase "
                               "table."},
                          Case{ttASCII, "b.txt",
                               "Field foto: binary values (ftBlob) cannot be stored in an ASCII "
                               "table."}}) {
        try {
            copyTo(QLatin1String(c.file), c.type);
            ADD_FAILURE() << c.file;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
    open("select 12345678901234567890.5::numeric as grande");
    try {
        copyTo(QStringLiteral("g.dbf"), ttFoxPro);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        // 12345678901234567890.5 has 20 integer digits and 1 decimal. With point and sign, it
        // would need more than 20 characters.
        EXPECT_EQ(e.message(), "Field grande: numbers of 20 integer and 1 decimal digits do not "
                               "fit a numeric field of at most 20 characters and 15 decimals.");
    }
    // None of the refused copies leaves any file behind.
    EXPECT_TRUE(filesInDir().isEmpty()) << filesInDir().join(' ').toStdString();

    open("select 1 as id");
    // The folder given does not exist, so creating the table fails. The message names the full
    // path in native separators.
    table.setDatabaseName(out.filePath(QStringLiteral("missing")));
    table.setTableName(QStringLiteral("x.dbf"));
    table.setTableType(ttDBase);
    TBatchMove move;
    move.setSource(&q);
    move.setDestination(&table);
    move.setMode(batCopy);
    try {
        move.Execute();
        ADD_FAILURE();
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"%1\". The folder does not "
                                              "exist.")
                                   .arg(QDir::toNativeSeparators(
                                       out.filePath(QStringLiteral("missing/x.dbf")))));
    }
    // The folder now exists but the file name contains '?', and Execute is still expected to
    // throw.
    table.setDatabaseName(out.path());
    table.setTableName(QStringLiteral("a?b.dbf"));
    EXPECT_THROW(move.Execute(), EngineError);
}

// A table written again without memo fields loses its old memo file, which
// readers would otherwise take for a damaged table.
TEST_F(LocalTables, RewritingWithoutMemosRemovesTheOldMemoFile) {
    ASSERT_EQ(copyTo(QStringLiteral("again.dbf"), ttFoxPro), 3);
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("again.fpt"))));
    open("select id, name from " + schema + ".src order by id");
    // The second copy writes only id and name, so no memo field remains.
    ASSERT_EQ(copyTo(QStringLiteral("again.dbf"), ttFoxPro), 3);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("again.fpt"))));
    EXPECT_EQ(filesInDir(), QStringList{"again.dbf"});
    const QJsonObject t = dbf(QStringLiteral("again.dbf"));
    // Without a memo field, the header's version byte changes from the one the memo table carried.
    EXPECT_EQ(t["version"].toInt(), 0x03);
    EXPECT_EQ(cell(t, 1, 1).trimmed(), QString("x,\"y\""));
}

// A character beyond U+FFFF is one '?' in Windows-1252, so a full varchar(n)
// value still fits the field of n its column gives in every table type.
TEST_F(LocalTables, FullValueWithCharactersBeyondTheBmpFitsItsField) {
    // PostgreSQL counts each character beyond U+FFFF as one, so the four-character value fits
    // varchar(4) although QString holds those characters as two units each.
    open(QString::fromUtf8("select 'a\xF0\x9F\x98\x80\xC3\xA7\xF0\x9F\x98\x80'::varchar(4) as s"));
    const QString expected = QString::fromUtf8("a?\xC3\xA7?");
    for (const auto& [type, file] : {std::pair{ttDBase, "e.dbf"}, {ttFoxPro, "ef.dbf"}}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(copyTo(QLatin1String(file), type), 1);
        const QJsonObject t = dbf(QLatin1String(file));
        // The field's width is the column's declared 4, not the QString length.
        EXPECT_EQ(t["fields"].toArray()[0].toArray()[2].toInt(), 4);
        EXPECT_EQ(cell(t, 0, 0), expected);
    }
    ASSERT_EQ(copyTo(QStringLiteral("e.db"), ttParadox), 1);
    const ParadoxTable px = readParadox(path(QStringLiteral("e.db")), QString());
    ASSERT_EQ(px.rows.size(), 1) << px.error.toStdString();
    EXPECT_EQ(px.fields, QStringList{QStringLiteral("s %1(4,0)").arg(pxfAlpha)});
    EXPECT_EQ(px.rows[0][0], expected);
    ASSERT_EQ(copyTo(QStringLiteral("e.txt"), ttASCII), 1);
    QFile txt(path(QStringLiteral("e.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    // The single row is the four encoded bytes followed by CRLF.
    EXPECT_EQ(txt.readAll(), QByteArray("a?\xE7?\r\n"));
}

// Paradox keeps the lowest short and long integer for its blank: written,
// they would come back as nulls, so they are refused by the field's name.
// One above each still reads back as itself.
TEST_F(LocalTables, ParadoxRefusesTheIntegersItsBlankUses) {
    // These values are one above the blanks and must be accepted and read back as themselves.
    open("select (-32767)::smallint as curto, (-2147483647)::int as longo");
    ASSERT_EQ(copyTo(QStringLiteral("ok.db"), ttParadox), 1);
    const ParadoxTable t = readParadox(path(QStringLiteral("ok.db")), QString());
    ASSERT_EQ(t.rows.size(), 1) << t.error.toStdString();
    EXPECT_EQ(t.rows[0], (QStringList{"-32767", "-2147483647"}));

    struct Case {
        const char* sql;
        const char* message;
    };
    for (const Case& c :
         {Case{"select 1 as id, (-32768)::smallint as curto",
               "Field curto: the value -32768 cannot be stored in a Paradox table, which reads it "
               "as blank."},
          Case{"select 1 as id, (-2147483648)::int as longo",
               "Field longo: the value -2147483648 cannot be stored in a Paradox table, which "
               "reads it as blank."}}) {
        open(QLatin1String(c.sql));
        try {
            copyTo(QStringLiteral("blank.db"), ttParadox);
            ADD_FAILURE() << c.sql;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message));
        }
    }
    // Neither refused copy leaves a table file.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("blank.db"))));
}

// Fields sized from the data (a number without a declared size, a
// timestamp, text of any length) take one read of the result in every table
// type: on a forward-only source, as the exporter reads it, the server's
// count of rows read from the table goes up by the rows once. The widest
// value decides the field and reads back whole.
TEST_F(LocalTables, FieldsSizedFromTheDataReadTheResultOnce) {
    admin("CREATE TABLE " + schema + ".largo (id int, amount numeric, stamp timestamp, note text)");
    // Row 777 has the widest amount, every tenth amount is null, and timestamps step by 1.5
    // seconds, so half of them carry ".5". Notes run from 0 to 29 repeated characters.
    admin("INSERT INTO " + schema +
          ".largo SELECT g, CASE WHEN g = 777 THEN -98765432.1234 WHEN g % 10 = 0 THEN NULL "
          "ELSE g * 1.5 END, timestamp '2024-01-01' + g * interval '1.5 seconds', "
          "repeat('á', g % 30) FROM generate_series(1, 1000) g");
    auto tuplesRead = [&] {
        // Clearing the statistics snapshot makes each call read fresh counts, not those cached
        // earlier in the transaction.
        return admin("SELECT pg_stat_clear_snapshot(); SELECT seq_tup_read FROM "
                     "pg_stat_user_tables WHERE relid = '" +
                     schema + ".largo'::regclass")
            .toLongLong();
    };
    const struct {
        const char* name;
        TTableType type;
    } cases[] = {{"largo.txt", ttASCII},
                 {"largo.dbf", ttDBase},
                 {"raposa.dbf", ttFoxPro},
                 {"largo.db", ttParadox}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = tuplesRead();
        {
            auto source = connect("PG");
            // A repeatable-read transaction on a connection of its own keeps the copy's reads
            // separate from the fixture's query.
            source->setTransIsolation(tiRepeatableRead);
            source->StartTransaction();
            Query forward;
            forward.setDatabase(source.get());
            forward.setSQL("select * from " + schema + ".largo");
            // A forward-only source cannot be read a second time, so the data-sized fields must be
            // found in the same single pass.
            forward.setUniDirectional(true);
            forward.Open();
            table.setDatabaseName(out.path() + QLatin1Char('/'));
            table.setTableName(QLatin1String(c.name));
            table.setTableType(c.type);
            TBatchMove move;
            move.setSource(&forward);
            move.setDestination(&table);
            move.setMode(batCopy);
            move.Execute();
            EXPECT_EQ(move.MovedCount(), 1000);
            forward.Close();
            source->Rollback();
            // A backend publishes its counts when it goes idle; this makes it
            // do so at once.
            forward.setSQL("select pg_stat_force_next_flush()");
            forward.Open();
            forward.Close();
        }
        qint64 after = tuplesRead();
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms until the count changes or the state timeout runs out.
        while (after == before && clock.elapsed() < kStateTimeoutMs) {
            QThread::msleep(50);
            after = tuplesRead();
        }
        // A difference of exactly 1000 means the table's rows were read once for this copy.
        EXPECT_EQ(after - before, 1000);
        EXPECT_EQ(filesInDir().filter(QStringLiteral("spool")), QStringList());
    }

    const QJsonObject dbase = dbf(QStringLiteral("largo.dbf"));
    const QJsonObject fox = dbf(QStringLiteral("raposa.dbf"));
    for (const QJsonObject* t : {&dbase, &fox}) {
        ASSERT_EQ(t->value("rows").toArray().size(), 1000);
        EXPECT_EQ(cell(*t, 776, 1), "-98765432.1234");
        // Index 1 is g = 2, whose amount is 2 × 1.5 = 3.0.
        EXPECT_EQ(cell(*t, 1, 1), "3.0");
        // g = 2 is 3 seconds. The field is 21 wide because ".5" values add two characters to 19,
        // so whole seconds are padded with two blanks.
        EXPECT_EQ(cell(*t, 1, 2), "2024-01-01 00:00:03  ");
        EXPECT_EQ(cell(*t, 2, 2), "2024-01-01 00:00:04.5");
        EXPECT_EQ(cell(*t, 9, 1), "<null>");
    }
    const ParadoxTable px =
        readParadox(path(QStringLiteral("largo.db")), path(QStringLiteral("largo.mb")));
    ASSERT_EQ(px.rows.size(), 1000) << px.error.toStdString();
    EXPECT_EQ(px.rows[776][1], "-98765432.1234");
    EXPECT_EQ(px.rows[9][1], "<null>");
    // Index 28 is g = 29, the longest note, with 29 characters.
    EXPECT_EQ(px.rows[28][3], QString(29, QChar(u'á')));

    QFile txt(path(QStringLiteral("largo.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = txt.readAll().split('\n');
    // The final newline leaves an empty last piece, giving 1000 lines plus one.
    ASSERT_EQ(lines.size(), 1001);
    // id 11, amount 1 + 8 + 1 + 4, stamp 21, note 29 characters, CR.
    EXPECT_EQ(lines[776], "        777-98765432.12342024-01-01 00:19:25.5" +
                              Cp1252::encode(QString(27, QChar(u'á'))) + "  \r");
}

// A copy that waits for the data to size a field and fails, while it reads
// or once it has read every row, leaves nothing of its own behind: no spool,
// no temporary table files.
TEST_F(LocalTables, ASpooledCopyThatFailsLeavesNoSpool) {
    // Both n and t are sized from the data, so the copy spools the rows first. At 3000 rows
    // exactly one spool file must exist.
    open("select g, g * 1.5 as n, now()::timestamp as t from generate_series(1, 5000) g");
    EXPECT_THROW(copyTo(QStringLiteral("parado.dbf"), ttDBase,
                        [&](int moved) {
                            if (moved == 3000) {
                                EXPECT_EQ(filesInDir().filter(QStringLiteral(".spool")).size(), 1);
                                throw Abort();
                            }
                        }),
                 Abort);
    // After the abort, neither the spool nor any table file remains.
    EXPECT_EQ(filesInDir(), QStringList());

    // The widest number decides the field, and it is too wide for dBase.
    open("select g, case when g = 4000 then 10::numeric ^ 25 else g end as n "
         "from generate_series(1, 5000) g");
    try {
        copyTo(QStringLiteral("largo.dbf"), ttDBase);
        ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.message(), "Field n: numbers of 26 integer and 0 decimal digits do not fit a "
                               "numeric field of at most 20 characters and 15 decimals.");
    }
    EXPECT_EQ(filesInDir(), QStringList());
}
