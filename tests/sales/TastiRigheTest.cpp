// The keys of the editors whose lines are scanned, as the owner types them: a name typed in the
// party's list stays there, Tab from the header starts the next scan on a row of its own, a figure
// the line table cannot hold is told in the owner's words, Alt+Down in the description list opens
// on the match shown with the matches of what was typed.

#include "SchermoSalvatoFixture.h"

#include "platform/ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QListView>

namespace {

using schermo::Caso;
using schermo::Stato;

class TastiRighe : public schermo::SchermoSalvatoTest {
  protected:
    // One article scanned on the first row: the barcode entry waits on the second.
    void unaRiga()
    {
        clic(0, cBarcode());
        QTest::keyClicks(fuoco(), QStringLiteral("8001234567890"));
        invio();
        ASSERT_EQ(righeNelleCelle().size(), 1);
    }
    // The control before the grid in the Tab order, on the screen.
    QWidget *primaDellaGriglia()
    {
        plat::DBGrid *g = griglia();
        for (QWidget *w = g->previousInFocusChain(); w && w != g; w = w->previousInFocusChain())
            if (form->isAncestorOf(w) && !g->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy())
                return w;
        return nullptr;
    }
    void aggiungiAnagrafiche()
    {
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"));
        c.open();
        for (const auto &[codice, nome] : {std::pair{6, "BARBIERI LUIGI"}, std::pair{7, "BIANCHI ANNA"}}) {
            c.append();
            c["CODICE"].setInteger(codice);
            c["NOME"].setString(QLatin1String(nome));
            c["LISTINO"].setInteger(2); // another list: the till's grid is coloured again
            c.post();
        }
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(12);
        f["NOME"].setString(QStringLiteral("FABBRI SRL"));
        f.post();
    }
};

// The editors whose lines are scanned.
std::vector<Caso> casiScansione(bool conParte)
{
    std::vector<Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e) {
        const schermo::Editore &ed = schermo::editore(e);
        if ((ed.righe == schermo::Righe::Overlay || ed.righe == schermo::Righe::Cassa) &&
            !(conParte && QLatin1String(ed.nome) == QLatin1String("Banco")))
            out.push_back({e, Stato::Chiusa, schermo::Uscita::Esci});
    }
    return out;
}

std::string nomeScansione(const ::testing::TestParamInfo<Caso> &i)
{
    return schermo::editore(i.param.editore).nome;
}

class NomeDigitato : public TastiRighe {};
class NomeConSpazio : public TastiRighe {};
class TabNellaGriglia : public TastiRighe {};
class AltGiuNellElenco : public TastiRighe {};

} // namespace

// The party's name typed in its list, a letter at a time as the owner types it: the list follows
// the letters typed so far and keeps the focus; nothing goes into the barcode entry.
TEST_P(NomeDigitato, TheFocusStaysInThePartysList)
{
    aggiungiAnagrafiche();
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    const bool acquisto = QString::fromLatin1(e.testata) == QLatin1String("ACQUISTI") ||
                          QString::fromLatin1(e.testata) == QLatin1String("BOLLEACQ") ||
                          QString::fromLatin1(e.testata) == QLatin1String("ORDINI");
    const QString nome = acquisto ? QStringLiteral("FERRAMENTA NORD") : QStringLiteral("BIANCHI ANNA");
    const QString digitato = acquisto ? QStringLiteral("FER") : QStringLiteral("BIANCHI");
    auto *parte = figlio<QComboBox>(form, "DBCliente");
    auto *barcode = figlio<QLineEdit>(form, "LookUpCodice");
    parte->setFocus();
    QCoreApplication::processEvents();
    for (const QChar c : digitato) {
        QTest::keyClicks(fuoco(), QString(c));
        QCoreApplication::processEvents();
        ASSERT_EQ(fuoco(), parte) << "after \"" << QString(c).toStdString() << "\"";
    }
    EXPECT_EQ(parte->currentText(), nome);
    EXPECT_TRUE(barcode->text().isEmpty()) << barcode->text().toStdString();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, NomeDigitato, ::testing::ValuesIn(casiScansione(true)), nomeScansione);

// The owner's report: "BIANCHI LUCA" typed in the customer box at a person's speed (each pause
// longer than any search timer), where BIANCHI ANNA comes first ("FERRAMENTA SUD" in the supplier
// box, after FERRAMENTA NORD). The space opens no list; a text that names nobody ("BIANCHI LX")
// leaves the box naming nobody, Backspace takes the letter back; the box ends on the party the
// text names, Tab leaves it, and the document is stored on that party (read back by dbfread).
TEST_P(NomeConSpazio, TheTextTypedNamesThePartyOrNone)
{
    aggiungiAnagrafiche();
    {
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"));
        c.open();
        c.append();
        c["CODICE"].setInteger(8);
        c["NOME"].setString(QStringLiteral("BIANCHI LUCA"));
        c["LISTINO"].setInteger(1);
        c.post();
        db::Table f(&FDB->Database, QStringLiteral("FORNITOR"));
        f.open();
        f.append();
        f["CODICE"].setInteger(13);
        f["NOME"].setString(QStringLiteral("FERRAMENTA SUD"));
        f.post();
    }
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    const QString testata = QString::fromLatin1(e.testata);
    const bool acquisto = testata == QLatin1String("ACQUISTI") || testata == QLatin1String("BOLLEACQ") ||
                          testata == QLatin1String("ORDINI");
    const QString nome = acquisto ? QStringLiteral("FERRAMENTA SUD") : QStringLiteral("BIANCHI LUCA");
    const QString primo = acquisto ? QStringLiteral("FERRAMENTA NORD") : QStringLiteral("BIANCHI ANNA");
    auto *parte = figlio<QComboBox>(form, "DBCliente");
    ASSERT_NE(parte, nullptr);
    const int intervallo = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(1);
    parte->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const auto digita = [&](const QString &testo) {
        for (const QChar c : testo) {
            QTest::keyClicks(fuoco(), QString(c));
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list opened at \"" << QString(c).toStdString() << "\"";
            if (QWidget *p = QApplication::activePopupWidget())
                p->hide();
            ASSERT_EQ(fuoco(), parte) << "after \"" << QString(c).toStdString() << "\"";
        }
    };
    const QString parola = nome.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ');
    digita(parola);
    EXPECT_EQ(parte->currentText(), primo);
    digita(nome.at(parola.size()) + QStringLiteral("X")); // "BIANCHI LX": nobody
    EXPECT_EQ(parte->currentIndex(), -1) << parte->currentText().toStdString();
    QTest::keyClick(fuoco(), Qt::Key_Backspace);
    digita(nome.mid(parola.size() + 1));
    QApplication::setKeyboardInputInterval(intervallo);
    EXPECT_EQ(parte->currentText(), nome);
    QTest::keyClick(fuoco(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_NE(fuoco(), parte) << "Tab stayed in the box";
    EXPECT_EQ(parte->currentText(), nome);

    rigaPerBarcode(0, QStringLiteral("8001234567890"), QStringLiteral("3"));
    QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QJsonArray teste = leggi(testata);
    ASSERT_EQ(teste.size(), 1);
    EXPECT_EQ(teste[0].toObject()[acquisto ? "FORNITORE" : "CLIENTE"].toString(), nome);
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, NomeConSpazio, ::testing::ValuesIn(casiScansione(true)), nomeScansione);

// The grid's cell left on the VAT of the first line, the focus moved to the header, Tab back into
// the grid: the barcode entry of the first empty row takes the next scan, which makes a line of
// its own. A barcode typed into the VAT cell is told in the owner's words (no VAT rate is that
// large), the VAT kept.
TEST_P(TabNellaGriglia, TabStartsAtTheBarcodeOfTheFirstEmptyRow)
{
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    unaRiga();
    const int colonnaIva = cIva() >= 0 ? cIva() : cSconto();
    const QString iva = griglia()->cellText(0, colonnaIva);

    // A barcode read into the VAT cell: the owner's message, never the engine's.
    clic(0, colonnaIva);
    QTest::keyClicks(fuoco(), QStringLiteral("8")); // the first key opens the cell's editor
    QTest::keyClicks(fuoco(), QStringLiteral("000000100016"));
    dialogs.expectError(QStringLiteral("della riga 1 (VITE 10 MM) è 8.000.000.100.016 %, ma "));
    invio();
    EXPECT_EQ(dialogs.pending(), 0);
    for (const QString &t : dialogs.texts())
        EXPECT_FALSE(t.contains(QStringLiteral("Tabella"))) << t.toStdString();
    EXPECT_EQ(griglia()->cellText(0, colonnaIva), iva);

    clic(0, colonnaIva);
    QWidget *testa = primaDellaGriglia();
    ASSERT_NE(testa, nullptr);
    testa->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(testa, Qt::Key_Tab);
    QCoreApplication::processEvents();
    auto *barcode = figlio<QLineEdit>(form, "LookUpCodice");
    ASSERT_TRUE(barcode->isVisible());
    EXPECT_EQ(fuoco(), barcode);
    EXPECT_EQ(griglia()->currentIndex().row(), 1);
    EXPECT_EQ(griglia()->currentIndex().column(), cBarcode());
    QTest::keyClicks(fuoco(), QStringLiteral("8009999999990"));
    invio();
    const QList<schermo::RigaMostrata> righe = righeNelleCelle();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].descrizione, QStringLiteral("VITE 10 MM"));
    EXPECT_EQ(righe[1].descrizione, QStringLiteral("DADO 5 MM"));
    EXPECT_EQ(griglia()->cellText(0, colonnaIva), iva);
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, TabNellaGriglia, ::testing::ValuesIn(casiScansione(false)),
                         nomeScansione);

// The owner's report, in every editor whose lines are scanned: "DA" typed in the description list
// of the second row (the list completes it to DADO 5 MM, the first of the articles it begins),
// Alt+Down: the list opens on DADO 5 MM and holds only the articles that begin with "DA", not
// every article from the first one (COLLA VINILICA); no line is added. Down and Enter in it pick
// DADO 8 MM for the row, and "Salva" stores that line (read back by dbfread). Over a line already
// made, with nothing typed, Alt+Down opens the whole list on that line's article.
TEST_P(AltGiuNellElenco, AltDownOpensOnTheMatchWithTheMatchesOfWhatWasTyped)
{
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        for (const auto &[codice, descrizione] : {std::pair{4, "DADO 8 MM"}, std::pair{5, "DISCO 115"}}) {
            a.append();
            a["CODICE"].setString(QString::number(codice));
            a["NUMREG"].setInteger(codice);
            a["CODEDUE"].setString(QStringLiteral("D%1").arg(codice));
            a["BARCODE"].setString(QStringLiteral("800000000010%1").arg(codice));
            a["DESCRIZION"].setString(QLatin1String(descrizione));
            a["IVA"].setFloat(22);
            a["PREZZO1"].setFloat(5);
            a["PREZZO2"].setFloat(5);
            a["PREZZO3"].setFloat(5);
            a["PREZZOACQ"].setFloat(2);
            a["NUMFOR"].setString(QStringLiteral("11"));
            a.post();
        }
    }
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    form = e.apri(*this);
    ASSERT_NE(form, nullptr);
    unaRiga();
    // What the open list holds and where it stands.
    const auto lista = [](QStringList &voci, QString &corrente) {
        QWidget *p = QApplication::activePopupWidget();
        auto *v = qobject_cast<QAbstractItemView *>(p);
        if (!v && p)
            v = p->findChild<QAbstractItemView *>();
        if (!v)
            return static_cast<QWidget *>(nullptr);
        for (int r = 0; r < v->model()->rowCount(); ++r)
            if (!(qobject_cast<QListView *>(v) && qobject_cast<QListView *>(v)->isRowHidden(r)))
                voci << v->model()->index(r, 0).data().toString();
        corrente = v->currentIndex().data().toString();
        return static_cast<QWidget *>(v);
    };

    // Over the line made: the whole list, on its article.
    clic(0, cDescrizione());
    QTest::keyClick(fuoco(), Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    QStringList voci;
    QString corrente;
    QWidget *aperta = lista(voci, corrente);
    ASSERT_NE(aperta, nullptr) << "the list did not open";
    EXPECT_EQ(voci.size(), 5);
    EXPECT_EQ(corrente, QStringLiteral("VITE 10 MM"));
    QTest::keyClick(aperta, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

    clic(1, cDescrizione());
    auto *elenco = qobject_cast<QComboBox *>(fuoco());
    ASSERT_NE(elenco, nullptr);
    QTest::keyClicks(elenco, QStringLiteral("DA"));
    ASSERT_EQ(elenco->currentText(), QStringLiteral("DADO 5 MM"));
    QTest::keyClick(fuoco(), Qt::Key_Down, Qt::AltModifier);
    QCoreApplication::processEvents();
    voci.clear();
    aperta = lista(voci, corrente);
    ASSERT_NE(aperta, nullptr) << "the list did not open";
    EXPECT_EQ(voci, (QStringList{QStringLiteral("DADO 5 MM"), QStringLiteral("DADO 8 MM")}));
    EXPECT_EQ(corrente, QStringLiteral("DADO 5 MM"));
    EXPECT_EQ(righeNelleCelle().size(), 1) << "a line was added";
    QTest::keyClick(aperta, Qt::Key_Down);
    QTest::keyClick(aperta, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const QList<schermo::RigaMostrata> righe = righeNelleCelle();
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].descrizione, QStringLiteral("DADO 8 MM"));

    QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QStringList salvate;
    for (const QJsonValue &v : leggi(QLatin1String(e.tabellaRighe)))
        salvate << v.toObject()["DESCRIZION"].toString();
    EXPECT_EQ(salvate, (QStringList{QStringLiteral("VITE 10 MM"), QStringLiteral("DADO 8 MM")}));
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, AltGiuNellElenco, ::testing::ValuesIn(casiScansione(false)),
                         nomeScansione);
