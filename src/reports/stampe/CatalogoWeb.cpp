/*
 * Exports the articles as one HTML page with their photos as bitmap files beside it. One query
 * gives the articles in category order; the page is collected in memory as bytes, with a new table
 * opened whenever the category number changes, while the photos go to disk as their rows are
 * reached. The page is written and committed last, so a failed photo leaves the previous page in
 * place. The small functions before the export make the names, the escaped text and the stock
 * figure that the rows use.
 */
#include "reports/stampe/CatalogoWeb.h"

#include "db/Dbf.h"
#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "platform/Pictures.h"
#include "reports/stampe/Listino.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

QString NomePaginaWeb(const QString &scelto)
{
    // Another extension is kept as typed: "listino" becomes "listino.htm", "listino.html" stays.
    if (QFileInfo(scelto).suffix().isEmpty())
        return scelto + QStringLiteral(".htm");
    return scelto;
}

QString TestoHtml(const QString &testo)
{
    QString out;
    out.reserve(testo.size());
    // One pass over the source characters, so the ampersand of an entity just added is not escaped
    // again. Apostrophes pass unchanged, which is why the values put in attributes stand between
    // double quotes.
    for (const QChar ch : testo) {
        switch (ch.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString NomeFoto(const QString &codice)
{
    QString nome = codice;
    // Letters and digits beyond ASCII are replaced too, so the name is the same in the file system
    // and in the page's link whatever their encodings: "12/A" gives "P12_A.bmp".
    for (QChar &ch : nome)
        if (!(ch.isLetterOrNumber() || ch == u'-' || ch == u'_') || ch.unicode() > 127)
            ch = u'_';
    return QStringLiteral("P") + nome + QStringLiteral(".bmp");
}

qint64 DisponibilitaWeb(const QString &codice, double carico)
{
    double giacenza = carico;
    qint64 n = 0;
    // The order of the tests matters: n indexes the two arrays once it is known to be a number
    // from 0 to 29999. Code "120" with CARICO 10, loads 5 and unloads 8 gives 7.
    if (LeggiIntero(codice, n) && n >= 0 && n < 30000)
        giacenza = carico + Accum1[n] - Accum2[n];
    if (giacenza < 0)
        giacenza = 0;
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    return qint64(std::nearbyint(giacenza));
}

namespace {

// The tag is left open: whoever uses it adds further attributes, if needed, and the closing
// bracket.
const char *const Cella = "<TD style=\"font-size: 11px; border-bottom: 1px dotted; border-right: 1px dotted; "
                          "color=navy;\" ";
const char *const Tabella =
    "<TABLE border=0 width=100% cellspacing=\"0\" cellpadding=\"5\" style=\"border: 1px "
    "solid #BBBBBB; background: #FFFfff;\">";

QString Intestazioni()
{
    const QString td =
        QStringLiteral("<TD style=\"font-size: 11px; border-bottom: 1px solid; border-right: 1px "
                       "dotted; color=navy;\" ");
    return QStringLiteral("<TR BGCOLOR=#E8E9FA>") + td + QStringLiteral("WIDTH=15%>CODICE</TD>") + td +
           QStringLiteral(">DESCRIZIONE PRODOTTO</TD>") + td + QStringLiteral("WIDTH=20>U.M.</TD>") + td +
           QStringLiteral("WIDTH=10%>PREZZO</TD>") + td + QStringLiteral("WIDTH=10%>DISP.</TD>") +
           QStringLiteral("<TD style=\"font-size: 11px; border-bottom: 1px solid; color=navy\" "
                          "WIDTH=5%>FOTO</td></TR>");
}

// The page's lines, each ended by CR LF, in the bytes of the file: a catalogue of thousands of
// articles is built in one reused line and one buffer, and written in one go.
class PaginaWeb {
  public:
    // 400 bytes a line is an estimate to spare reallocations; a longer page still fits, as the
    // buffer grows.
    explicit PaginaWeb(qsizetype righe) { m_byte.reserve(righe * 400); }
    PaginaWeb &operator<<(const QString &riga)
    {
        // The text becomes code page bytes here, so what is appended to the buffer is ready for
        // the file.
        m_byte += db::toCodepage(riga);
        m_byte += "\r\n";
        return *this;
    }
    PaginaWeb &operator<<(QLatin1StringView riga) { return *this << QString(riga); }
    // The line being built, empty, to be closed by chiudiRiga().
    QString &nuovaRiga()
    {
        // Truncating keeps the memory already allocated, so the next row reuses it. The reference
        // returned is to the one shared line: a row must be closed before the next is begun.
        m_riga.truncate(0);
        return m_riga;
    }
    void chiudiRiga() { *this << m_riga; }
    const QByteArray &byte() const { return m_byte; }

  private:
    QString m_riga;
    QByteArray m_byte;
};

// Opens a category's table and leaves it open for the article rows; the caller closes it. The
// anchor takes the category number k, which the links of the category list point to.
void ApriSezione(PaginaWeb &righe, const QString &k, const QString &categoria)
{
    righe << QLatin1String(Tabella);
    righe << QStringLiteral("<TR BGCOLOR=navy><TD style=\"font-size: 12px;color:white\" COLSPAN=6><A id=\"") +
                 TestoHtml(k) + QStringLiteral("\" name=\"") + TestoHtml(k) + QStringLiteral("\"></A><b>") +
                 TestoHtml(categoria) + QStringLiteral("</b></TD></TR>");
    righe << Intestazioni();
}

// The photo's file: the stored bitmap as it is, another picture format saved as a bitmap. It is
// written beside its place and renamed over it when complete, so no photo is left half written;
// unlike the page it is not forced to the disk one by one, which for a thousand photos took
// seconds of waiting and adds nothing a regenerated catalogue needs.
bool ScriviFoto(const QByteArray &dati, const QImage &immagine, const QString &percorso)
{
    const QString temporaneo = percorso + QStringLiteral(".tmp");
    QFile f(temporaneo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Data starting with "BM" is already a bitmap and is copied byte for byte; the decoded image
    // serves for the other formats.
    const bool scritta = dati.startsWith("BM") ? f.write(dati) == dati.size() : immagine.save(&f, "BMP");
    // Closed before the error is looked at, because buffered bytes may reach the disk, and fail,
    // only at the close. The rename comes last in the test below, so an incomplete file does not
    // replace a good one.
    f.close();
    if (!scritta || f.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(temporaneo).constData(), QFile::encodeName(percorso).constData()) !=
            0) {
        QFile::remove(temporaneo);
        return false;
    }
    return true;
}

} // namespace

EsitoWeb ScriviCatalogoWeb(db::Database &db, const SceltaArticoli &s, const DittaStampe &ditta,
                           const QString &file)
{
    EsitoWeb esito;
    const QString cartella = QFileInfo(file).absolutePath() + QLatin1Char('/');
    // The result is not tested here: if the folder cannot be made, the first photo fails to open
    // and the export stops with its message.
    QDir().mkpath(cartella + QStringLiteral("foto"));

    // What is written stays in a temporary file until commit(), so returning earlier leaves an
    // existing page as it was.
    QSaveFile pagina(file);
    if (!pagina.open(QIODevice::WriteOnly)) {
        esito.errore = QStringLiteral("ERRORE creazione file\r") + file;
        return esito;
    }
    db::Query q(&db);
    q.add(QStringLiteral("Select * from Articoli"));
    // The row loop starts a new table when NUMCAT changes, so it relies on this order to bring a
    // category's articles together.
    q.add(QStringLiteral("Order by Articoli.CATEGORIA, Articoli.DESCRIZION"));
    db::Table t(&db);
    q.open(t);
    // The 100 lines more are room for what surrounds the rows; the count only sizes the buffer.
    PaginaWeb righe(t.recordCount() + 100);
    righe << QStringLiteral("<HTML>") << QStringLiteral("<HEAD>")
          << QStringLiteral("<TITLE>Catalogo Articoli - ") + TestoHtml(ditta.rigaRagione) +
                 QStringLiteral("</TITLE>")
          << QStringLiteral("</HEAD>") << QStringLiteral("<BODY bgcolor=\"#FFFFFF\">")
          << QStringLiteral("<FONT face=thaoma,arial>") << QStringLiteral("<A id=0 name=0></A>")
          << QStringLiteral("<TABLE width=100% cellspacing=\"5\" cellpadding=\"0\">")
          << QStringLiteral("<TR><TD width=20% valign=top>") + QLatin1String(Tabella)
          << QStringLiteral("<tr BGCOLOR=navy><td align=CENTER colspan=3 style=\"font-size: 12px; "
                            "color:white\"><b>CATEGORIE</b></td></tr>");
    {
        db::Table categorie(&db, QStringLiteral("CATEGOR"), QStringLiteral("NOME"));
        categorie.setReadOnly(true);
        categorie.open();
        // The link is made from the category's NUMREG and the section's anchor from the article's
        // NUMCAT, both through TestoChiave, so the two texts must agree for the link to work.
        for (categorie.first(); !categorie.eof(); categorie.next())
            righe << QStringLiteral("<tr><td style=\"font-size: 11px\"><A href=\"#") +
                         TestoHtml(TestoChiave(categorie, QStringLiteral("NUMREG"))) + QStringLiteral("\">") +
                         TestoHtml(categorie.fieldByName(QStringLiteral("NOME")).asString()) +
                         QStringLiteral("</A></td></tr>");
    }
    righe << QStringLiteral("</TABLE></TD><TD>") + QLatin1String(Tabella) +
                 QStringLiteral("<tr BGCOLOR=#000080FF><td COLSPAN=5 align=CENTER style=\"font-size: 12px; "
                                "color:white\"><b>ELENCO PRODOTTI</b></td></tr><tr><td>");

    t.first();
    // With no articles the key and the category are empty: the page still gets one section with
    // its headings, and the loop does not run.
    QString k = t.eof() ? QString() : TestoChiave(t, QStringLiteral("NUMCAT"));
    ApriSezione(righe, k, t.eof() ? QString() : t.fieldByName(QStringLiteral("CATEGORIA")).asString());
    const QString cella = QLatin1String(Cella);
    const QString cellaFoto =
        QStringLiteral("<TD style=\"font-size: 11px; border-bottom: 1px dotted; color=navy;\" ALIGN=CENTER>");
    for (; !t.eof(); t.next()) {
        const QString numcat = TestoChiave(t, QStringLiteral("NUMCAT"));
        // The open table is closed before the next section starts. The link back goes to the
        // anchor 0 set at the top of the page.
        if (numcat != k) {
            k = numcat;
            righe << QStringLiteral("<TR></TR></TABLE>")
                  << QStringLiteral("<A style=\"font-size: 11px; \" href=\"#0\">Torna SU</A><br><br>");
            ApriSezione(righe, k, t.fieldByName(QStringLiteral("CATEGORIA")).asString());
        }
        const QString codice = t.fieldByName(QStringLiteral("CODICE")).asString();
        // Piece by piece at the end of the page, with no string made for the line.
        QString &riga = righe.nuovaRiga();
        // The opening piece must contain the bracket that ends the tag left open by Cella. The
        // text is escaped here, so callers pass it raw.
        const auto cellaTesto = [&](QStringView apertura, const QString &testo) {
            riga += cella;
            riga += apertura;
            riga += TestoHtml(testo);
            riga += u"</TD>";
        };
        riga += u"<TR>";
        cellaTesto(u">", CodiceArticolo(t, s.barcode));
        cellaTesto(u" >", t.fieldByName(QStringLiteral("DESCRIZION")).asString());
        if (s.um)
            cellaTesto(u" >", t.fieldByName(QStringLiteral("MISURA")).asString());
        riga += u"<TD style=\"font-size: 12px; border-bottom: 1px dotted; border-right: 1px dotted; "
                u"color=red;\"  ALIGN=RIGHT><b>";
        riga += TestoHtml(FormatImporto(true, PrezzoListino(t, s.listino, s.ivati)));
        riga += u"</b></TD>";
        riga += cella;
        riga += u" ALIGN=RIGHT>";
        riga += QString::number(DisponibilitaWeb(codice, t.fieldByName(QStringLiteral("CARICO")).asFloat()));
        riga += u"</TD>";
        const QByteArray dati = t.fieldByName(QStringLiteral("FOTO")).asBytes();
        const QImage immagine = plat::Pictures::fromBytes(dati);
        // A picture that cannot be decoded counts as no photo: no file is written and the cell
        // shows "N.D.".
        if (!immagine.isNull() && immagine.width() > 0) {
            const QString f = QStringLiteral("foto/") + NomeFoto(codice);
            if (!ScriviFoto(dati, immagine, cartella + f)) {
                // The page is given up, while the photos already renamed into place stay in the
                // folder.
                pagina.cancelWriting();
                esito.errore = QStringLiteral("ERRORE creazione file\r") + cartella + f;
                return esito;
            }
            // The path is relative to the page, so page and folder can be moved together. The same
            // file serves the link and the thumbnail, which the browser scales to 32 by 24.
            const QString attributo = QLatin1Char('"') + TestoHtml(f) + QLatin1Char('"');
            riga += u"<TD style=\"font-size: 11px; border-bottom: 1px dotted; color=navy;\" ALIGN=CENTER><A "
                    u"HREF=";
            riga += attributo;
            riga += u" target=new><img src=";
            riga += attributo;
            riga += u" width=32 height=24 border=0></A></TD>";
        } else {
            riga += cellaFoto;
            riga += u"N.D.</TD>";
        }
        riga += u"</TR>";
        righe.chiudiRiga();
    }
    righe << QStringLiteral("</TABLE> ")
          << QStringLiteral("<A style=\"font-size: 11px; \" href=\"#0\">Torna SU</A>") << QStringLiteral(" ")
          << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    // The result of the write is not tested here because commit() also fails after a write error.
    pagina.write(righe.byte());
    if (!pagina.commit()) {
        esito.errore = QStringLiteral("ERRORE creazione file\r") + file;
        return esito;
    }
    // Set on this one path, after the commit; the earlier returns leave it false and fill errore
    // instead.
    esito.scritto = true;
    return esito;
}
