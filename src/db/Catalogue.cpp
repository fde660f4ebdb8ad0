// The shipped layout of the 53 tables in DATI: what maketables writes and what the engine builds
// its in-memory tags from. Column order is part of the format where other code copies rows by
// position (the line tables) or opens several tables with one column list (the sales headers).
//
// Numeric widths that no document of the shop fixes are ours, chosen to hold what is stored:
//   amounts and prices        N(15,5)  up to five decimals, as the settings allow
//   quantities and weights    N(15,3)  up to three decimals
//   keys, codes and counters  N(10,0)  ten digits; NUMANNO (year + NUMFAT+100000) also ten
//   percentages               N(7,2)   discounts, commissions, mark-ups (a mark-up may pass 100 %)
//   VAT rates                 N(5,2), N(3,0) where only whole percents are kept
// Widths the files of older installations already carry (PRZBASE1, NUMCAT, REPARTO...) are kept,
// except SCOACQ and RICARTRE: numeric(5,2) stops at 99.99, short of a 100 % purchase discount and
// of an ordinary 150 % mark-up, so fresh tables give them the width of the other percentages.
#include "Catalogue.h"

#include <QHash>

namespace db {

namespace {

// The literals are plain ASCII, so the Latin-1 conversion keeps them exact. Names stay within the
// ten characters a dBase field name may have, hence clipped forms such as DESCRIZION and
// DESTINAZIO. With the single-byte code page of these tables, the width is also the number of
// characters the column holds.
FieldDef C(const char *name, int width)
{
    return {QString::fromLatin1(name), FieldType::Character, width, 0, 0};
}
// As in any dBase numeric column, the width counts the decimal point and a minus sign too. N(5,2)
// therefore ends at 99.99, and at -9.99 for negative values.
FieldDef N(const char *name, int width, int decimals)
{
    return {QString::fromLatin1(name), FieldType::Numeric, width, decimals, 0};
}
// Takes the same width and decimals as N but gives the column the Float type, which TABLE5 alone
// uses.
FieldDef F(const char *name, int width, int decimals)
{
    return {QString::fromLatin1(name), FieldType::Float, width, decimals, 0};
}
// A logical column is one byte in the row, so the width is fixed here and callers pass only the
// name.
FieldDef L(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Logical, 1, 0, 0};
}
// A dBase date is stored as eight digits, year first: 5 March 2024 is 20240305. Many other dates
// in these tables are C columns of 10, so the two kinds can't be copied into each other without
// conversion.
FieldDef D(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Date, 8, 0, 0};
}
// The ten bytes in the row hold only a block number, and the text itself lies in the .DBT beside
// the table. Adding such a column to a table that had none therefore makes hasMemo() true and
// gives the table a second file.
FieldDef M(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Memo, 10, 0, 0};
}
// Stored like a memo, as a block number of ten bytes in the row with the content in the .DBT.
FieldDef B(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Binary, 10, 0, 0};
}

// A numeric kind the header above names: `amount("PREZZO")` is N(15,5).
struct Numerico {
    // Decimals count within the width, as for N: width 15 with 5 decimals leaves nine digits
    // before the point.
    int width, decimals;
    // The call operator lets a constant such as amount be used in a column list just like the
    // functions C or L, so a width is changed in one place for the columns that use it.
    FieldDef operator()(const char *name) const { return N(name, width, decimals); }
};
// The largest values that fit are 999999999.99999 for amount, 99999999999.999 for qty, 9999.99 for
// pct and 99.99 for vat; a minus sign costs one digit. Changing a constant alters the layout of
// newly written tables, while files already on disk keep their own widths.
constexpr Numerico amount{15, 5}, qty{15, 3}, key{10, 0}, pct{7, 2}, vat{5, 2};
// A VAT rate kept as a whole percent (the company defaults, the under-stock list).
constexpr Numerico rate{3, 0};

// The tag takes the name of its column, so code that selects the order "NUMFAT" gets the rows by
// NUMFAT. The column must exist in the same table's field list; nothing here checks it.
TagDef tag(const char *column, bool descending = false)
{
    return {QString::fromLatin1(column), QString::fromLatin1(column), descending};
}
// For a tag whose name differs from its column, as CLIDATA over CLIENTE. The order is ascending.
TagDef namedTag(const char *name, const char *column)
{
    return {QString::fromLatin1(name), QString::fromLatin1(column), false};
}

// Both vectors are taken by value and moved in, so a caller may pass a shared list such as
// descrizion and keep its own copy intact. Without tags the table offers no order but the stored
// one.
TableDef table(const char *name, std::vector<FieldDef> fields, std::vector<TagDef> tags = {})
{
    return {QString::fromLatin1(name), std::move(fields), std::move(tags)};
}

// CLIENTI and its one-row work copy CLIENTE.
std::vector<FieldDef> customerFields()
{
    // CLIENTI and CLIENTE both call this function, so a record can pass between archive and work
    // copy without a column missing on one side. CAP is text here, which keeps leading zeros,
    // while FORNITOR stores it as a number.
    return {
        C("NOME", 50),      C("ADDRESS", 40),    C("CITTA", 40),     C("TELEFONO", 20), C("FAX", 20),
        C("MOBILE", 20),    C("EMAIL", 40),      C("PIVACF", 16),    key("CODICE"),     amount("SPESEI"),
        amount("SPESET"),   L("BOLLI"),          C("ZONA", 10),      C("AGENTE", 30),   C("CASUALE", 30),
        C("BANCA", 50),     C("DESTINAZIO", 40), C("ABI", 5),        C("CAB", 5),       C("PAGAMENTO", 40),
        L("DETING"),        pct("SCONTO"),       C("CLIENT1", 50),   L("ISESIVA"),      M("NOTE"),
        N("LISTINO", 1, 0), C("CAP", 5),         C("PROV", 2),       N("DARE", 15, 5),  C("DESTINAZI1", 40),
        N("LABELS", 5, 0),  C("MOTESIVA", 50),   N("NUMAGE", 10, 0), C("CODFISC", 20)};
}

// ARTICOLI and its one-row work copy ARTICOLO.
std::vector<FieldDef> articleFields()
{
    // The numeric key is NUMREG, and CODICE is six characters of text. In the line tables CODICE
    // is a numeric key(10,0) instead, so the same name doesn't mean the same type.
    return {C("CODICE", 6),
            C("CODEDUE", 15),
            C("BARCODE", 20),
            C("DESCRIZION", 100),
            amount("PREZZOACQ"),
            amount("PREZZO1"),
            pct("SCONTO"),
            qty("CARICO"),
            amount("VALORE"),
            pct("PROVVIGION"),
            L("INGROSSO"),
            qty("SCORTA"),
            C("CATEGORIA", 30),
            C("FORNITORE", 40),
            qty("IMBALLO"),
            amount("PREZZO3"),
            vat("IVA"),
            qty("CARICHI"),
            qty("SCARICHI"),
            C("MISURA", 5),
            amount("PREZZO2"),
            pct("SCOMAX"),
            qty("PESO"),
            N("NUMCAT", 10, 0),
            C("NUMFOR", 10),
            pct("RICARICO"),
            pct("RICARING"),
            N("ETICHETTE", 5, 0),
            key("NUMREG"),
            C("UBICAZIONE", 20),
            N("PRZBASE1", 15, 5),
            N("PRZBASE2", 15, 5),
            L("CHECKIVA1"),
            L("CHECKIVA2"),
            pct("SCOACQ"),
            N("PRZBASE3", 15, 5),
            L("CHECKIVA3"),
            pct("RICARTRE"),
            B("FOTO"),
            M("NOTE"),
            N("REPARTO", 2, 0)};
}

// The 81 columns shared by VENDITE, BOLLE, PREVENTI and ORDINICL, in the order the sales menu's
// single column list expects.
std::vector<FieldDef> salesHeaderFields()
{
    // Positions matter more than tidiness: DATASCA4 stands well after DATASCA1 to DATASCA3 and has
    // to stay there, since the four tables are opened with one column list. The columns ending in
    // RATA1 to RATA4 are parallel sets, one of each letter per number.
    return {
        key("NUMREG"),      C("DATAFAT", 10),     key("NUMFAT"),       C("CASUALE", 35),  C("CLIENTE", 50),
        C("INDIRIZZO", 30), C("CAP", 5),          C("CITTA", 30),      C("TELEFONO", 16), C("PIVACF", 16),
        C("ASPETTO", 20),   amount("IMPONIBILE"), amount("IMPOSTA"),   amount("TOTALE"),  C("PAGAMENTO", 40),
        C("TIPO", 1),       pct("SCONTO"),        C("DESTINAZIO", 40), C("AGENTE", 30),   C("ZONA", 10),
        amount("SPESEI"),   amount("SPESET"),     L("BOLLIE"),         C("DATAT", 10),    C("ORATR", 5),
        C("CONSEGNA", 20),
        key("COLLI"), // parcels; a credit note keeps the number of the invoice it refers to here
        qty("PESO"),        C("BANCA", 50),       vat("IMPOSPE"),      vat("IMPOBOL"),    C("ABI", 5),
        C("CAB", 5),        C("DATASCA1", 10),    C("DATASCA2", 10),   C("DATASCA3", 10), amount("PROVVIGIO"),
        C("TP", 2),         C("NUMDOC", 10),      key("NRIFPERBOL"),   C("MYDATA", 8),    L("PAGATO"),
        C("NUMCLI", 10),    C("DESTINAZI1", 40),  C("VETTORE", 50),    amount("UTILE"),   C("ESIVA", 50),
        C("CLIENT1", 50),   C("DATASCA4", 10),    L("AUTOMATICO"),     L("LRATA1"),       L("LRATA2"),
        L("LRATA3"),        L("LRATA4"),          L("SRATA1"),         L("SRATA2"),       L("SRATA3"),
        L("SRATA4"),        amount("PRATA1"),     amount("PRATA2"),    amount("PRATA3"),  amount("PRATA4"),
        D("DRATA1"),        D("DRATA2"),          D("DRATA3"),         D("DRATA4"),       C("NRATA1", 20),
        C("NRATA2", 20),    C("NRATA3", 20),      C("NRATA4", 20),     L("ISBANCA"),      L("ISACCONTI"),
        key("NUMACC"),      key("NUMANNO"),       key("NUMAGE"),       C("PROV", 2),      C("PORTO", 15),
        C("ADDRESS", 50),   C("ANNOTAZ", 100),    C("SUFFISSO", 10),   C("CODFISC", 20)};
}

// Returned by value, so a caller can append tags of its own without touching the other tables.
// NUMANNO runs descending to put the latest year and number first: document 12 of 2024 is
// 2024100012 and comes before 2023100450. The ten digits suffice while NUMFAT stays below 900000.
std::vector<TagDef> salesHeaderTags()
{
    return {tag("NUMREG"), tag("NUMFAT"), tag("NUMANNO", true), tag("MYDATA"), tag("NUMCLI"), tag("CLIENTE")};
}

// ACQUISTI and BOLLEACQ: 60 columns. ORDINI has the first 58 (no NRIFPERBOL, NUMDOC).
std::vector<FieldDef> purchaseHeaderFields(bool withLinks)
{
    // Because CAP is numeric, a postcode such as 00184 is kept as 184, and whoever shows it or
    // copies it to a text column must put the zeros back.
    std::vector<FieldDef> f = {
        key("NUMREG"),     C("DATAFAT", 10),  key("NUMFAT"),     C("FORNITORE", 50),   C("INDIRIZZO", 30),
        N("CAP", 5, 0), // the supplier's postcode is a number in FORNITOR
        C("CITTA", 30),    C("TELEFONO", 16), C("PIVACF", 16),   amount("IMPONIBILE"), amount("IMPOSTA"),
        amount("TOTALE"),  C("TIPO", 1),      pct("SCONTO"),     amount("SPESET"),     C("MYDATA", 8),
        amount("SPESEI"),  C("TIPODOC", 20),  L("PAGATO"),       C("NUMFOR", 10),      C("PAGAMENTO", 40),
        C("DATASCA1", 10), C("DATASCA2", 10), C("DATASCA3", 10), C("TP", 2),           C("DATASCA4", 10),
        C("DATAT", 10),    C("ORATR", 5),     qty("PESO"),       C("CONSEGNA", 20),    key("COLLI"),
        L("AUTOMATICO"),   L("LRATA1"),       L("LRATA2"),       L("LRATA3"),          L("LRATA4"),
        L("SRATA1"),       L("SRATA2"),       L("SRATA3"),       L("SRATA4"),          amount("PRATA1"),
        amount("PRATA2"),  amount("PRATA3"),  amount("PRATA4"),  D("DRATA1"),          D("DRATA2"),
        D("DRATA3"),       D("DRATA4"),       C("NRATA1", 20),   C("NRATA2", 20),      C("NRATA3", 20),
        C("NRATA4", 20),   L("ISBANCA"),      L("ISACCONTI"),    key("NUMACC"),        C("NUMERO", 20),
        C("PROV", 2),      L("ISCONTAB")};
    // The two extra columns go after the common 58, so those keep the same positions in all three
    // tables. BOLLEACQ has a tag on NRIFPERBOL and must therefore be built with true.
    if (withLinks) {
        f.push_back(N("NRIFPERBOL", 10, 0));
        f.push_back(C("NUMDOC", 10));
    }
    return f;
}

// One layout for all eleven line tables: the archive conversions copy lines by column position.
std::vector<FieldDef> lineFields()
{
    // Any change here reaches all eleven tables at once, which keeps them copyable by position. A
    // new column belongs at the end: Database::addColumns appends to existing files, and a column
    // inserted earlier would leave fresh and older tables with different positions.
    return {key("NUMREG"),        key("CODICE"),       C("BARCODE", 20),    C("CODEDUE", 15),
            C("DESCRIZION", 100), C("MISURA", 5),      qty("QUANTITA"),     amount("PREZZO"),
            pct("SCONTO"),        vat("IVA"),          amount("IMPORTO"),   C("TIPO", 1),
            qty("PESO"),          pct("PROVVIGIO"),    amount("PREZZOACQ"), qty("IMBALLO"),
            amount("PREZZOIVA"),  amount("IMPORTIVA"), C("DATAREG", 10),    C("NUMCLI", 10),
            N("REPARTO", 2, 0)};
}

// Manual journals BANK0..BANK3.
std::vector<FieldDef> journalFields()
{
    // The four journals share this list and differ only by table name, so code can treat them
    // alike by switching the name.
    return {C("DESCRIZION", 50), C("DATA", 10), amount("IMPORTOI"), amount("IMPORTOU"), C("MYDATA", 8)};
}

// Runs once, from catalogue(). The order of the push_back calls becomes the order in which
// catalogue() and lineTables() list the tables.
std::vector<TableDef> build()
{
    std::vector<TableDef> t;
    // These two lists are copied into each table that uses them, so a tag added here appears in
    // every one of those tables.
    const std::vector<TagDef> descrizion = {tag("DESCRIZION")};
    const std::vector<TagDef> mydata = {tag("MYDATA")};

    // Master data.
    t.push_back(table("CLIENTI", customerFields(), {tag("NOME"), tag("CODICE")}));
    // No tags: with a single row there is nothing to order or search.
    t.push_back(table("CLIENTE", customerFields()));
    // CAP is a number, as in the purchase headers that take the supplier's postcode, and loses its
    // leading zeros in both.
    t.push_back(table("FORNITOR",
                      {C("NOME", 40), C("ADDRESS", 40), N("CAP", 5, 0), C("CITTA", 40), C("TELEFONO", 20),
                       C("FAX", 20), C("MOBILE", 20), C("EMAIL", 40), key("CODICE"), C("PIVACF", 16),
                       C("PAGAMENTO", 40), C("BANCA", 50), C("ABI", 5), C("CAB", 5), M("NOTE"), C("PROV", 2),
                       N("AVERE", 15, 5), C("CODFISC", 20)},
                      {tag("CODICE"), tag("NOME")}));
    t.push_back(table("AGENTI",
                      {C("AGENTE", 30), C("ZONA1", 5), C("ZONA2", 5), C("ZONA3", 5), C("ZONA4", 5),
                       C("ZONA5", 5), C("COMMENTO", 100), key("NUMREG")},
                      {tag("AGENTE"), tag("NUMREG")}));
    // These are the orders an article list can be read in or searched by without Database::addTag.
    // NUMREG, the numeric key, isn't among them.
    t.push_back(table("ARTICOLI", articleFields(),
                      {tag("CODICE"), tag("CODEDUE"), tag("BARCODE"), tag("DESCRIZION"), tag("FORNITORE")}));
    t.push_back(table("ARTICOLO", articleFields()));
    // NOME is 30 wide like CATEGORIA in ARTICOLI, so a category name fits there whole. Widen both
    // together.
    t.push_back(table("CATEGOR", {C("NOME", 30), key("NUMREG")}, {tag("NOME"), tag("NUMREG")}));
    t.push_back(table("OGGETTO", {C("DESCRIZION", 35)}, descrizion));
    t.push_back(table("TIPMERCE", {C("DESCRIZION", 35)}, descrizion));
    t.push_back(table("PAGAMENT", {C("DESCRIZION", 35)}, descrizion));
    t.push_back(table("VETTORI", {C("DESCRIZION", 50)}, descrizion)); // fills VETTORE, 50 wide
    // Read in stored order (sorted by town when shipped).
    t.push_back(table("LOCALITA", {C("COMUNE", 40), C("SGL", 2), C("CAP", 5)}));

    // Configuration and numbering.
    t.push_back(table(
        "CONFIG",
        {C("RAGIONE", 40),  C("CITTA", 40),    C("PIVA", 40),    C("TEL", 20),     C("FAX", 20),
         rate("IMPOSPE"),   rate("IMPOBOL"),   C("RAGION2", 50), C("ADDRESS", 40), C("ANNOTAZION", 50),
         L("AUTO"),         C("PASSWD", 128), // a password hash string (Argon2id) needs up to 128 characters
         C("SIA", 5),       C("ABI", 5),       C("CAB", 5),      C("ESIVA", 50),   C("INFOINFATT", 50),
         C("EMAIL", 50),    C("WEB", 50),      L("ISLOGO"),      B("LOGO"),        C("NEWANNOTA", 100),
         C("PRIVACY", 100), C("SUFFISSO", 10), C("PASSAR", 128), C("NCC", 20),     C("BANCA", 50),
         C("REA", 10),      C("CF", 20)}));
    // As wide as SUFFISSO in the sales headers and in CONFIG; a longer suffix here would not fit
    // in the documents.
    t.push_back(table("SUFFISSI", {C("SUFFISSO", 10)}, {tag("SUFFISSO")}));
    // Each counter is a column, not a row, so a new one needs a new column in existing files as
    // well. The names aren't always those of tables: CATEGORIE stands beside a table called
    // CATEGOR.
    t.push_back(table("COUNTERS", {key("VENDITE"), key("ACQUISTI"), key("CLIENTI"), key("ARTICOLI"),
                                   key("CATEGORIE"), key("ACCONTI")}));

    // Sales documents.
    {
        // Each block variable is a separate copy of the common tags. NUMAGE and NRIFPERBOL exist
        // as columns in all four tables, but only VENDITE is indexed by the first and only BOLLE
        // by the second.
        auto vendite = salesHeaderTags();
        vendite.push_back(tag("NUMAGE"));
        auto bolle = salesHeaderTags();
        bolle.push_back(tag("NRIFPERBOL"));
        t.push_back(table("VENDITE", salesHeaderFields(), vendite));
        t.push_back(table("BOLLE", salesHeaderFields(), bolle));
        t.push_back(table("PREVENTI", salesHeaderFields(), salesHeaderTags()));
        t.push_back(table("ORDINICL", salesHeaderFields(), salesHeaderTags()));
    }
    // The first twelve columns are the same, in the same order, as those of RICEVUTE. ISBANCA is
    // the 13th here and the 21st there, so a copy by position holds only up to NUMANNO.
    t.push_back(table("BANCO",
                      {key("NUMREG"), C("DATA", 10), amount("IMPOSTA"), amount("IMPONIBILE"),
                       amount("TOTALE"), C("MYDATA", 8), key("DAILY"), key("NUMERO"), key("PEZZI"),
                       amount("UTILE"), key("SCONTRINO"), key("NUMANNO"), L("ISBANCA")},
                      {tag("NUMREG"), tag("NUMANNO", true)}));
    // NUMCLI is a numeric key here, while the sales headers and ACCONTI keep it as text of 10, so
    // a value passing between them has to be converted.
    t.push_back(
        table("RICEVUTE",
              {key("NUMREG"),    C("DATA", 10),  amount("IMPOSTA"), amount("IMPONIBILE"), amount("TOTALE"),
               C("MYDATA", 8),   key("DAILY"),   key("NUMERO"),     key("PEZZI"),         amount("UTILE"),
               key("SCONTRINO"), key("NUMANNO"), C("CLIENTE", 50),  C("CLIENT1", 50),     C("INDIRIZZO", 50),
               C("CAP", 5),      C("CITTA", 50), C("PR", 2),        key("NUMCLI"),        C("PIVA", 16),
               L("ISBANCA"),     C("TIPO", 1)},
              {tag("NUMREG"), tag("NUMANNO", true), tag("NUMCLI"), tag("CLIENTE"), tag("NUMERO")}));
    t.push_back(table("ACCONTI",
                      {C("COMMENTO", 50), C("DATA", 10), amount("ACCONTO"), C("CLIENTE", 50), key("NUMREG"),
                       C("MYDATA", 8), C("NUMCLI", 10), L("ISCLIENTE"), L("ISBANCA")},
                      {tag("NUMREG"), tag("NUMCLI")}));

    // The line tables, sales and purchase alike.
    for (const char *name : {"ARCART_A", "ARCART_B", "ARCART_C", "ARCART_D", "ARCART_F", "ARCART_L",
                             "ARCART_O", "ARCART_P", "ARCART_R", "ARCART_S", "ARCART_V"})
        t.push_back(table(name, lineFields(), {tag("NUMREG"), tag("BARCODE")}));

    // Purchase documents and accounting.
    t.push_back(
        table("ACQUISTI", purchaseHeaderFields(true),
              {tag("NUMREG"), tag("NUMFAT"), tag("NUMFOR"), tag("FORNITORE"), tag("NUMERO"), tag("MYDATA")}));
    // The tags differ from those of ACQUISTI although the columns are the same: NRIFPERBOL takes
    // the place of NUMFAT, so code shared by the two can't ask for either order blindly.
    t.push_back(table(
        "BOLLEACQ", purchaseHeaderFields(true),
        {tag("NUMREG"), tag("NUMFOR"), tag("FORNITORE"), tag("NUMERO"), tag("MYDATA"), tag("NRIFPERBOL")}));
    t.push_back(
        table("ORDINI", purchaseHeaderFields(false), {tag("NUMREG"), tag("NUMFAT", true), tag("FORNITORE")}));
    // Each of the four digits has a column ending in E and one ending in U. The digits run as in
    // the tables BANK0 to BANK3, so a fifth would need two columns here and a table below.
    t.push_back(table("PRIMANOT",
                      {C("DATA", 10), C("DESCRIZION", 70), amount("BANK0E"), amount("BANK0U"),
                       amount("BANK1E"), amount("BANK1U"), amount("BANK2E"), amount("BANK2U"),
                       amount("BANK3E"), amount("BANK3U"), C("MYDATA", 8)},
                      mydata));
    for (const char *name : {"BANK0", "BANK1", "BANK2", "BANK3"})
        t.push_back(table(name, journalFields(), mydata));
    // Rows are ordered by the number in NUM because MESE is text and would sort alphabetically.
    t.push_back(table("SCADIVAA",
                      {C("MESE", 10), amount("IMPONIB_A"), amount("IMPOSTA_A"), amount("IMPONIB_V"),
                       amount("IMPOSTA_V"), amount("IMPOSTA_P"), amount("IMPOSTA_T"), C("DATAI", 8),
                       C("DATAF", 8), N("NUM", 2, 0)},
                      {tag("NUM")}));

    // Work and scratch tables.
    t.push_back(
        table("ELEMENTI", {key("NUMREG"),    C("BARCODE", 20),    C("CODEDUE", 20),  C("DESCRIZION", 100),
                           C("MISURA", 5),   qty("QUANTITA"),     amount("PREZZO"),  C("TIPO", 1),
                           pct("SCONTO"),    amount("PREZZO1"),   amount("PREZZO2"), amount("PREZZO3"),
                           key("CODICE"),    pct("PROVVIGIO"),    vat("IVA"),        qty("PESO"),
                           qty("DEPOSITO"),  amount("PREZZOACQ"), qty("IMBALLO"),    N("REPARTO", 2, 0),
                           amount("IMPORTO")}));
    // NUMFAT is numeric and NUMERO is text, and each has its own tag, so the table can be ordered
    // by either form of number.
    t.push_back(table("SEMPLICE",
                      {key("NUMFAT"), amount("TOTALE"), key("NUMREG"), C("DATA", 10), C("NUMERO", 10)},
                      {tag("NUMFAT"), tag("NUMERO")}));
    // Many columns are also in ELEMENTI but in another order, and DEPOSITO, IMBALLO and REPARTO
    // are absent, so rows pass between the two by column name only. CODEDUE is 20 wide here
    // against 15 in ARTICOLI and the line tables, where a longer code would not fit.
    t.push_back(
        table("TNOTA", {C("DESCRIZION", 100), qty("QUANTITA"), amount("PREZZO"), vat("IVA"),
                        amount("IMPORTO"), C("TIPO", 1), pct("SCONTO"), pct("PROVVIGIO"), amount("PREZZO1"),
                        amount("PREZZO2"), amount("PREZZO3"), qty("PESO"), key("CODICE"), C("BARCODE", 20),
                        C("MISURA", 5), key("NUMREG"), amount("PREZZOACQ"), C("CODEDUE", 20)}));
    // IVA keeps whole percents: 22 fits as it is, but a rate with decimals can't be held. NUMFOR
    // is a number here and text in ARTICOLI, so it is converted on the way.
    t.push_back(table("SSCORTA",
                      {C("BARCODE", 20), C("CODEDUE", 20), C("DESCRIZION", 100), C("FORNITORE", 40),
                       rate("IVA"), qty("IMBALLO"), qty("DEPOSITO"), qty("SCORTA"), amount("PREZZOACQ"),
                       C("MISURA", 5), C("CODICE", 6), qty("ORDINE"), key("NUMFOR")},
                      {tag("DESCRIZION"), tag("NUMFOR")}));
    t.push_back(table(
        "TABLE1", {key("NUMREG"), C("ARCHIVIO", 1), qty("QUANTITA"), amount("PREZZOA"), amount("PREZZOV")}));
    // CLIDATA: counterpart order; rows of one counterpart stay in the order they were gathered.
    t.push_back(table("TABLE2",
                      {C("CLIENTE", 50), C("TD", 1), C("TIPO", 2), C("NUMERO", 10), C("DATA", 10),
                       qty("QUANTITA"), amount("PREZZOA"), amount("PREZZOV"), C("MYDATA", 8)},
                      {namedTag("CLIDATA", "CLIENTE"), tag("MYDATA")}));
    // RDATA is a true date while DATA is text of 10, and the tag for order in time is on MYDATA.
    // NUMDITTA is numeric, unlike NUMCLI and NUMFOR in the document headers.
    t.push_back(table("TABLE3",
                      {C("NOMEDITTA", 50), C("NUMRATA", 5), C("DATA", 10), C("NUMERO", 10), D("RDATA"),
                       amount("PDATA"), L("PAG"), key("NUMDITTA"), C("MYDATA", 8), C("NOTE", 20),
                       key("NUMREG"), key("NUMAGE")},
                      {tag("MYDATA"), tag("NUMDITTA"), tag("NUMERO")}));
    // The numbers are Float columns with the widths used elsewhere: 15,5 for amounts, 15,3 for
    // quantities, 5,2 for VAT. The tags on QUANTITA, INCASSO and UTILE allow ranking the rows by
    // figure, smallest first.
    t.push_back(
        table("TABLE5",
              {C("BARCODE", 20), C("CODEDUE", 20), C("ARTICOLO", 100), F("INCASSO", 15, 5), F("UTILE", 15, 5),
               F("QUANTITA", 15, 3), F("NUMCAT", 10, 0), F("IVA", 5, 2), F("NUMFOR", 10, 0)},
              {tag("CODEDUE"), tag("ARTICOLO"), tag("QUANTITA"), tag("INCASSO"), tag("UTILE")}));
    // Kept only so that backups and restores carry them; nothing reads or writes them.
    t.push_back(table("TABLE4", {key("NUMREG")}));
    // The memo column means this table comes with a .DBT, which has to travel with the .DBF.
    t.push_back(table("TABLE6", {key("NUMREG"), M("NOTE")}));
    t.push_back(table("NOTAM", {key("NUMREG"), C("DESCRIZION", 50)}));
    return t;
}

// Brings a name to the form used as key in the catalogue: " vendite.dbf " becomes "VENDITE". A
// folder is not removed, so a full path matches no table, unlike in Database::resolve.
QString baseName(const QString &name)
{
    QString n = name.trimmed().toUpper();
    // This comparison is case-sensitive and looks at the very end, so it relies on the trimming
    // and upper-casing done just before.
    if (n.endsWith(QLatin1String(".DBF")))
        n.chop(4);
    return n;
}

} // namespace

// Stops at the first memo or binary column, since one is enough for the table to need its .DBT.
bool TableDef::hasMemo() const
{
    for (const FieldDef &f : fields)
        if (f.isBlob())
            return true;
    return false;
}

// The result is the position in file order, which is what copies by position rely on. The list is
// scanned on each call, so a loop over many rows should look the column up once beforehand.
int TableDef::fieldIndex(const QString &column) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into this object's own vector and is valid only while the TableDef lives and
// its tags aren't changed. Tags added through Database::addTag are kept by the database and not
// found here.
const TagDef *TableDef::findTag(const QString &tagName) const
{
    for (const TagDef &t : tags)
        if (t.name.compare(tagName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Built on the first call, which C++ guarantees happens once even with several threads, and
// constant from then on. Pointers and references into it therefore stay valid until the program
// ends, and findTableDef depends on that.
const std::vector<TableDef> &catalogue()
{
    static const std::vector<TableDef> tables = build();
    return tables;
}

const TableDef *findTableDef(const QString &name)
{
    // The hash holds pointers into catalogue(), not copies. Its keys are the names as written in
    // build(), so these must be upper case without extension: a name in lower case there could
    // never match what baseName returns.
    static const QHash<QString, const TableDef *> byName = [] {
        QHash<QString, const TableDef *> h;
        for (const TableDef &t : catalogue())
            h.insert(t.name, &t);
        return h;
    }();
    // An unknown or empty name gives nullptr, so callers must test the result before using it.
    return byName.value(baseName(name), nullptr);
}

// Picks the tables by prefix, so a table added to build() under an ARCART_ name joins this list
// without a change here. It should then have the layout of lineFields().
QStringList lineTables()
{
    QStringList out;
    for (const TableDef &t : catalogue())
        if (t.name.startsWith(QLatin1String("ARCART_")))
            out << t.name;
    return out;
}

bool isLineTable(const QString &name)
{
    // The lookup comes first, so the prefix alone isn't enough: "arcart_v.dbf" gives true, but
    // ARCART_Z gives false because the catalogue has no such table.
    const TableDef *t = findTableDef(name);
    // The null test must precede the name test, as an unknown table has no definition to read
    // from.
    return t && t->name.startsWith(QLatin1String("ARCART_"));
}

} // namespace db
