#include "sales/editor/EditorDocumento.h"

#include "articles/articoli.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/Clock.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Riletti.h"
#include "platform/Schermi.h"
#include "db/Reader.h"
#include "platform/Tasti.h"
#include "sales/editor/AperturaDocumento.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/PartiSchermo.h"
#include "sales/editor/RigaArticolo.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/UscitaEditor.h"
#include "sales/payment/PagamentoPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The blank rows a document's line grid offers.
constexpr int kRigheVuote = 250;

// The down payment of the payment page; none on an editor without one.
double accontoDi(const TPagamentoPanel *pagamento)
{
    return pagamento ? pagamento->importoAcconto() : 0;
}

} // namespace

namespace {

plat::DBEdit *casellaTotale(QWidget *sopra, const char *nome)
{
    auto *e = new plat::DBEdit(QLatin1String(nome), sopra);
    e->setMaximumWidth(110);
    // A total in the millions still shows whole.
    e->setMinimumWidth(
        std::min(110, e->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 14));
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

plat::DBEdit *CampoTotale(QWidget *sopra, QHBoxLayout *riga, const char *nome, const QString &etichetta)
{
    riga->addWidget(new QLabel(etichetta, sopra));
    plat::DBEdit *e = casellaTotale(sopra, nome);
    riga->addWidget(e);
    return e;
}

plat::DBEdit *CampoTotaleSotto(QWidget *sopra, QHBoxLayout *riga, const char *nome, const QString &etichetta)
{
    auto *colonna = new QVBoxLayout;
    colonna->setSpacing(1);
    colonna->addWidget(new QLabel(etichetta, sopra));
    plat::DBEdit *e = casellaTotale(sopra, nome);
    colonna->addWidget(e);
    riga->addLayout(colonna);
    return e;
}

QLabel *NettoRighe(QWidget *sopra, QHBoxLayout *riga)
{
    auto *netto = new QLabel(sopra);
    netto->setObjectName(QStringLiteral("LNetto"));
    riga->addWidget(new QLabel(QStringLiteral("Netto"), sopra));
    riga->addWidget(netto);
    riga->addStretch();
    return netto;
}

void TotaliCalcolati(std::initializer_list<plat::DBEdit *> caselle)
{
    for (plat::DBEdit *e : caselle) {
        e->setReadOnly(true);
        e->setDisplayFormat(
            [](const db::Field &f) { return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot); });
        e->setFocusPolicy(Qt::NoFocus);
    }
}

void MostraSchede(QTabWidget *schede, std::initializer_list<Scheda> pagine)
{
    while (schede->count() > 0)
        schede->removeTab(0);
    for (const Scheda &s : pagine) {
        if (s.mostrata)
            schede->addTab(s.pagina, QString::fromUtf8(s.titolo));
        else
            s.pagina->hide();
    }
    schede->setCurrentIndex(0);
}

TEditorDocumento::TEditorDocumento(QWidget *parent, const QString &nome, const QString &anagrafica,
                                   RigheEditor righe)
    : QWidget(parent), TElementi(&FDB->Database, QStringLiteral("ELEMENTI")),
      TArticoli(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION")),
      TCodice(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODEDUE")),
      TBarcode(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE")),
      TClienti(&FDB->Database, anagrafica, QStringLiteral("NOME")), m_righe(righe)
{
    setObjectName(nome);
    m_registro.set({[this] { return ModificheNonSalvate(); }, [this] { return Lascia(); },
                    [this] { return m_inApertura != 0; }});
    setAutoFillBackground(true);
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(4, 0, 4, 4);
    m_corpo->setSpacing(4);
    BUscita = toolButton(this, "BUscita", QStringLiteral("Annulla"));
    BSalva = toolButton(this, "BSalva", QStringLiteral("Salva"));
    connect(BSalva, &QToolButton::clicked, this, [this] { BSalvaClick(); });
    connect(BUscita, &QToolButton::clicked, this, [this] { BUscitaClick(); });
    // Esc presses this editor's "Annulla" once nothing is open and nothing would be dropped.
    m_esc = BUscita;
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, [this] { return escDentro(); }});
    m_totali.verificaAnche([this] { return fuoriIntervallo(); });
    totaliSeguonoRighe({&TElementi});
}

void TEditorDocumento::totaliSeguonoRighe(std::initializer_list<db::Table *> cursori)
{
    plat::RicalcolaSeRiletti(this, cursori, [this] {
        if (Aperto() && !Caricamento)
            RecalcTable();
    });
}

TEditorDocumento::~TEditorDocumento() = default;

void TEditorDocumento::collegaPagamento(TPagamentoPanel *pagamento)
{
    m_pagamento = pagamento;
    pagamento->Totale = [this] { return Totale; };
    pagamento->Caricamento = [this] { return Caricamento != 0; };
    pagamento->PagamentoCliente = [this] { return PagamentoAnagrafica(TClienti); };
}

void TEditorDocumento::preparaPagamento()
{
    m_pagamento->setTestata(Testata, &FDB->TPagamento);
    m_pagamento->setAcconto(0, QString(), false);
}

void TEditorDocumento::pagamentoNuovo()
{
    TClienti.first();
    m_pagamento->DefaultPagamento();
    m_pagamento->RecalcRate();
}

void TEditorDocumento::totaliSeguono(std::initializer_list<QLineEdit *> caselle)
{
    for (QLineEdit *e : caselle)
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (!Caricamento)
                RecalcTable();
        });
}

void TEditorDocumento::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TEditorDocumento::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible() && TElementi.active()) {
        m_paginaRighe->layout()->activate();
        colonneGriglia(); // the columns share out the grid's new width
    }
}

bool TEditorDocumento::focusNextPrevChild(bool next)
{
    return TabStaysInside(this, next) || QWidget::focusNextPrevChild(next);
}

void TEditorDocumento::Apri(const DocumentoDaAprire &documento)
{
    Testata = documento.testata;
    Nuovo = documento.nuovo ? 1 : 0;
    Modo = documento.modo;
    if (QWidget *pannello = parentWidget())
        setGeometry(0, 0, pannello->width(), pannello->height());
    show();
    raise();
}

void TEditorDocumento::FormShow()
{
    FitToPanel();
    OpenDocument();
}

void TEditorDocumento::FitToPanel()
{
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    layout()->activate(); // the grid's width is what the columns are made from
    if (m_paginaRighe) {
        m_paginaRighe->layout()->activate();
        colonneGriglia();
    }
    if (FArticoli && m_righe == RigheEditor::Articoli)
        FArticoli->SetDisponibilita(IsDisponibilita);
}

void TEditorDocumento::OpenDocument()
{
    const AperturaDocumento apertura(m_inApertura, Testata, this, m_eventiPrima);
    if (!apertura)
        return;
    Totale = 0;
    if (m_manuale)
        m_manuale->hide();
    Caricamento = 1;
    m_letti.clear();
    m_lettoDocumento = false;
    if (db::Reader *lettore = plat::LettoreDi(this))
        lettore->clear(); // what the screen shows from now on is this document
    try {
        apriDocumento();
        // A stored document: its header as read now (its lines were added as they were loaded).
        if (Testata->active() && Testata->state() != db::Table::State::Insert && Testata->bookmark() >= 0)
            testataScritta();
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
        // An editor that could not be prepared cannot be used: it closes, with nothing stored.
        scarta();
        return;
    }
    m_aperto = true;
    Caricamento = 0;
    if (gvendita)
        gvendita->setDataSource(&TElementi);
    if (m_pagamento)
        m_pagamento->automaticoClick();
    documentoCaricato();
    RecalcTable();
    // The plan the panel refreshed above was made while the total was still 0: it follows the
    // total now, as every save makes it, so the screen shows what is stored.
    if (m_pagamento && Testata && Testata->active())
        m_pagamento->RecalcRate();
    aperturaFinita();
    documentoPronto();
    if (m_eventiPrima)
        assesta();
    else
        QTimer::singleShot(0, this, [this] {
            if (TElementi.active())
                colonneGriglia(); // once the page has its final size
        });
}

void TEditorDocumento::assesta()
{
    // The line grid lays out its rows and columns on timers of its own, which would fire after the
    // first paint and paint it again: they run now, with the editor not painted meanwhile, and the
    // columns are made once the page has its final size.
    const bool dipinge = updatesEnabled();
    setUpdatesEnabled(false);
    // The owner's clicks and keys wait for the editor to be ready.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (Aperto() && TElementi.active())
        colonneGriglia();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    setUpdatesEnabled(dipinge);
}

void TEditorDocumento::testataScritta()
{
    Testata->addAsRead(m_letti);
    m_rigaTestata = Testata->bookmark();
    m_lettoDocumento = true;
}

bool TEditorDocumento::rileggiSeCambiato(const db::DbError &e)
{
    if (e.cause() != db::DbError::Cause::Changed || !m_lettoDocumento || !Testata || !Testata->active())
        return false;
    nascondiOverlay();
    try {
        AnnullaTestata(Testata);
        Testata->gotoBookmark(m_rigaTestata);
        if (NumReg != 0 && Testata->fieldByName("NUMREG").asInteger() != NumReg)
            throw db::DbError(QStringLiteral("Il documento non si trova più nell'archivio."));
    } catch (const db::DbError &via) {
        plat::dialogs().error(via.message());
        scarta();
        return true;
    }
    Nuovo = 0;
    OpenDocument();
    return true;
}

void TEditorDocumento::appendiTestata(const QString &tipo)
{
    const QString oggi = TestoData(plat::Clock::today());
    Testata->append();
    Testata->fieldByName("DATAFAT").setString(oggi);
    Testata->fieldByName("DATAT").setString(oggi);
    Testata->fieldByName("ORATR").setString(plat::Clock::now().toString(QStringLiteral("hh:mm")));
    Testata->fieldByName("NUMFAT").setInteger(NumFat);
    Testata->fieldByName("TIPO").setString(tipo);
}

bool TEditorDocumento::chiediPrezzi()
{
    const plat::Answer a = plat::dialogs().confirmCancel(QStringLiteral("Stampare i prezzi?"));
    if (a == plat::Answer::Cancel)
        return false;
    StampaPrezzi = a == plat::Answer::Yes;
    return true;
}

void TEditorDocumento::editTestata()
{
    if (Testata->state() == db::Table::State::Browse)
        Testata->edit();
}

bool TEditorDocumento::posizionaAnagrafica(const char *colonna)
{
    return PosizionaCliente(*Testata, TClienti, colonna);
}

void TEditorDocumento::anagraficaScelta(const char *colonna, const std::function<void()> &copia)
{
    if (Caricamento || !Testata || !posizionaAnagrafica(colonna))
        return;
    try {
        editTestata();
        copia();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // What the bound controls set off by themselves before: the totals of the party's discount
    // and expenses, and the term's instalments.
    RecalcTable();
    m_pagamento->DBPagamentoChange();
}

void TEditorDocumento::scriviTotali(std::initializer_list<std::pair<const char *, double>> totali)
{
    try {
        editTestata();
        for (const auto &[colonna, valore] : totali)
            TotaliTestata::scrivi(*Testata, colonna, valore, DecTot);
        m_totali.scritti();
    } catch (const db::DbError &e) {
        std::vector<TotaliTestata::Figura> figure;
        for (const auto &[colonna, valore] : totali)
            figure.emplace_back(colonna, TotaliTestata::figuraTotale(valore, DecTot));
        m_totali.nonScritti(e, *Testata, figure);
    }
}

void TEditorDocumento::scriviColliPeso(double colli, double peso)
{
    try {
        editTestata();
        Testata->fieldByName("COLLI").setFloat(colli);
        Testata->fieldByName("PESO").setFloat(peso);
    } catch (const db::DbError &e) {
        m_totali.nonScritti(
            e, *Testata,
            {{"COLLI", TotaliTestata::figuraSemplice(colli)}, {"PESO", TotaliTestata::figuraSemplice(peso)}});
    }
}

void TEditorDocumento::anagraficaDaArchivio(plat::DBLookupCombo *combo, const std::function<void()> &scelta)
{
    if (ScegliCliente(*Testata, TClienti, combo, [this] { editTestata(); }))
        scelta();
}

bool TEditorDocumento::suffissoCambiato(const std::function<void()> &dopo)
{
    if (Nuovo != 1 || Caricamento)
        return false;
    try {
        NumFat = NumeroPerSuffisso(FDB->Database, *Testata, [this] { editTestata(); });
        if (dopo)
            dopo();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    return true;
}

void TEditorDocumento::preparaRighe()
{
    // A new document's blank rows are written with the emptying.
    m_lettore = PreparaRighe(TElementi, {&TClienti}, Nuovo != 0 ? kRigheVuote : 0);
    for (db::Table *t : {&TArticoli, &TCodice, &TBarcode})
        t->close(); // opened afresh when first needed, so they see what other screens wrote meanwhile
    m_listePronte = false;
}

void TEditorDocumento::articoliAperti()
{
    for (db::Table *t : {&TArticoli, &TCodice, &TBarcode})
        if (!t->active())
            t->open();
}

void TEditorDocumento::righePronte()
{
    PadElementi(TElementi, kRigheVuote);
    TElementi.first();
    m_manuale->setChecked(false);
    m_manuale->show();
}

void TEditorDocumento::aperturaFinita()
{
    TotaleIniziale = Totale;
    AccontoIniziale = accontoDi(m_pagamento);
    m_testataIniziale = EditorRegistry::rowImage(*Testata);
    // What the owner can change of a line: the columns the grid shows and lets be typed.
    m_campiRighe.clear();
    if (gvendita)
        for (const plat::GridColumn &c : gvendita->cursorModel()->columns())
            if (!c.field.isEmpty() && !c.readOnly && c.width > 0)
                m_campiRighe << c.field;
    m_righeIniziali = immagineRighe();
    if (gvendita)
        gvendita->setFocus();
}

void TEditorDocumento::perOgniRigaInCorso(const std::function<void(db::Table &)> &fai)
{
    if (!TElementi.active())
        return;
    // A kind that reads its lines its own way keeps no reader: one is made for the reading.
    std::unique_ptr<db::Table> proprio;
    db::Table *lettore = m_lettore.get();
    if (!lettore) {
        proprio = LettoreRighe(TElementi);
        lettore = proprio.get();
    }
    const bool inModifica = TElementi.state() == db::Table::State::Edit;
    const db::Bookmark corrente = inModifica ? TElementi.bookmark() : -1;
    lettore->refresh();
    for (lettore->first(); !lettore->eof(); lettore->next())
        fai(inModifica && lettore->bookmark() == corrente ? TElementi : *lettore);
    if (TElementi.state() == db::Table::State::Insert)
        fai(TElementi);
}

// Leaving.

void TEditorDocumento::BUscitaClick()
{
    // "Annulla" pressed asks only when the totals or the down payment changed; Esc, which may be
    // pressed for something else, asks at any change (escDentro).
    esci(ChiediUscendo(emesso(), Totale != TotaleIniziale || accontoDi(m_pagamento) != AccontoIniziale));
}

void TEditorDocumento::esci(Uscendo come)
{
    if (come == Uscendo::Salva)
        BSalvaClick();
    else if (come == Uscendo::Scarta)
        scarta();
}

void TEditorDocumento::scarta()
{
    Caricamento = 1;
    AnnullaTestata(Testata);
    CloseEditor();
}

bool TEditorDocumento::ModificheNonSalvate()
{
    if (!Aperto() || !Testata)
        return false;
    return emesso() || Totale != TotaleIniziale || accontoDi(m_pagamento) != AccontoIniziale ||
           EditorRegistry::rowImage(*Testata) != m_testataIniziale || immagineRighe() != m_righeIniziali;
}

std::vector<QStringList> TEditorDocumento::immagineRighe()
{
    std::vector<QStringList> righe;
    perOgniRigaInCorso([&](db::Table &t) {
        if (!RigaDescritta(t))
            return;
        QStringList riga;
        for (const QString &campo : m_campiRighe)
            riga << t.fieldByName(campo).asString();
        righe.push_back(riga);
    });
    return righe;
}

bool TEditorDocumento::Lascia()
{
    if (!Aperto())
        return true;
    // Printed or mailed: it exists already, and is completed as "Annulla" does.
    esci(ChiediUscendo(emesso(), ModificheNonSalvate()));
    return !Aperto();
}

bool TEditorDocumento::escDentro()
{
    // The innermost open thing first: an overlay over a cell the owner is in closes, the cell
    // keeping its value.
    const QWidget *fuoco = window()->focusWidget();
    if (m_righe == RigheEditor::Articoli && TElementi.active() && !overlay().cellaLibera() && fuoco &&
        (fuoco == gvendita || gvendita->isAncestorOf(fuoco))) {
        overlay().annulla();
        return true;
    }
    // Nothing open: the exit. Where it would drop what changed, it asks with a way back.
    if (!Aperto() || !m_esc->isEnabled() || uscitaSalva() || !ModificheNonSalvate())
        return false;
    esci(ChiediUscendo(false, true));
    return true;
}

void TEditorDocumento::CloseEditor()
{
    nascondiOverlay();
    if (gvendita)
        gvendita->setDataSource(nullptr);
    m_aperto = false;
    documentoChiuso();
    m_lettore.reset();
    m_totali.scritti();
    for (db::Table *t : {&TElementi, &TArticoli, &TClienti, &TCodice, &TBarcode})
        t->close();
    hide();
}

// The line grid.

OverlayDocumento TEditorDocumento::overlay()
{
    return {gvendita, Lookup, LookCodedue, LookUpCodice, dbprezzo, &TElementi};
}

GrigliaDocumento TEditorDocumento::righeMostrate()
{
    if (m_righe != RigheEditor::Articoli)
        return {gvendita, &TElementi, {}};
    return {gvendita, &TElementi, [this] { return consegnaOverlay(); }};
}

bool TEditorDocumento::consegnaOverlay()
{
    // A list or the barcode typed into and not confirmed: taken as Enter takes it.
    for (QComboBox *c : {Lookup, LookCodedue}) {
        if (!c->isVisible() || !c->property("digitato").toBool() ||
            c->currentText() == c->property("iniziale").toString())
            continue;
        const int i = c->findText(c->currentText(), Qt::MatchFixedString);
        if (i < 0) {
            plat::dialogs().error(QStringLiteral("Articolo inesistente!"));
            c->setFocus();
            c->lineEdit()->selectAll();
            return false;
        }
        emit c->activated(i);
        return !c->isVisible() || c->currentText() == c->property("iniziale").toString();
    }
    if (LookUpCodice->isVisible() && LookUpCodice->property("digitato").toBool() &&
        LookUpCodice->text() != LookUpCodice->property("iniziale").toString())
        return LookUpCodiceInvio();
    overlay().consegna();
    return true;
}

void TEditorDocumento::creaGriglia(QWidget *pagina, QVBoxLayout *col, QCheckBox *manuale)
{
    m_paginaRighe = pagina;
    m_manuale = manuale;
    gvendita = new plat::DBGrid(QStringLiteral("gvendita"), pagina);
    col->addWidget(gvendita, 1);
    gvendita->viewport()->installEventFilter(this); // its cell editors, as they come
    if (m_righe == RigheEditor::Libere) {
        // Free lines are typed in the grid's own cells; each change recomputes the totals.
        connect(&TElementi, &db::Table::fieldChanged, this, [this](int) {
            if (!Caricamento)
                RecalcTable();
        });
        // A figure a cell refuses is told, as on the other editors' grids.
        connect(gvendita, &plat::DBGrid::writeFailed, this, [](const QString &m) { plat::dialogs().error(m); });
        return;
    }
    gvendita->installEventFilter(this);

    // Enter in an overlay is theirs alone: the grid must not take it as a move as well.
    CreaOverlay(gvendita, this, QStringLiteral("Lookup"), Lookup, LookCodedue, LookUpCodice);
    if (m_prezziInGriglia)
        dbprezzo = CreaPrezzo(gvendita, this);

    CollegaElenchi(
        this, overlay(), m_codiciDescr, m_codiciCodedue, [this](int codice) { LookupScelto(codice); },
        [this](int codice) { LookCodedueScelto(codice); });
    if (dbprezzo)
        connect(dbprezzo, &QComboBox::activated, this, &TEditorDocumento::dbprezzoScelto);
    connect(gvendita->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TEditorDocumento::cellaCambiata);
    // A cell under an overlay is typed in the overlay, never in a grid editor of its own.
    gvendita->setEditAllowed([this](const QModelIndex &) { return overlay().cellaLibera(); });
    CollegaGrigliaRighe(
        this, gvendita, TElementi, Caricamento, [this] { return m_manuale->isChecked(); },
        [this] { invioGriglia(); }, [this] { RecalcTable(); });
}

QCheckBox *TEditorDocumento::creaManuale(QWidget *pagina, const char *nome)
{
    auto *c = new QCheckBox(QStringLiteral("Inserimento manuale"), pagina);
    c->setObjectName(QLatin1String(nome));
    c->setToolTip(QStringLiteral("Abilita/disabilita la scrittura libera delle voci in fattura"));
    return c;
}

QToolButton *TEditorDocumento::creaElimina(QWidget *pagina, const char *nome)
{
    QToolButton *b = toolButton(pagina, nome, QStringLiteral("Elimina"));
    b->setToolTip(QStringLiteral("Elimina articolo selezionato"));
    connect(b, &QToolButton::clicked, this, &TEditorDocumento::bEliminaClick);
    return b;
}

QToolButton *TEditorDocumento::creaArticoli(QWidget *pagina, const char *nome)
{
    QToolButton *b = toolButton(pagina, nome, QStringLiteral("Articoli"));
    b->setToolTip(QStringLiteral("Visualizza l'archivio articoli"));
    connect(b, &QToolButton::clicked, this, &TEditorDocumento::bArticoliClick);
    return b;
}

void TEditorDocumento::creaBarraStorico(QWidget *pagina, const PezziBarraStorico &pezzi,
                                        const std::array<const char *, 5> &nomi, const QString &opzione,
                                        const QString &storico)
{
    pezzi.manuale = creaManuale(pagina, nomi[0]);
    pezzi.opzione = CasellaRighe(pagina, nomi[1], opzione);
    pezzi.storico = BottoneStorico(pagina, nomi[2], storico);
    pezzi.elimina = creaElimina(pagina, nomi[3]);
    pezzi.articoli = creaArticoli(pagina, nomi[4]);
}

void TEditorDocumento::nascondiOverlay()
{
    if (m_righe == RigheEditor::Articoli)
        overlay().nascondi();
}

void TEditorDocumento::aggiungiArticolo(db::Table &articolo, double quantita, int colonna, bool postaPrima)
{
    // The overlay goes back over the cell (and takes the focus, so the next scan lands there).
    AggiungiArticolo(
        this, gvendita, TElementi, Caricamento, postaPrima, [&] { riempiRiga(articolo, quantita, colonna); },
        [this] { RecalcTable(); }, ColonnaInvio, colonna, [this] { piazzaOverlay(); });
}

bool TEditorDocumento::eventFilter(QObject *watched, QEvent *event)
{
    // The grid entered by Tab from outside it (not from its own overlays and cell editors, which
    // are left first) starts on a row of its own.
    if (gvendita && event->type() == QEvent::FocusOut && watched != gvendita && watched->isWidgetType() &&
        gvendita->isAncestorOf(static_cast<QWidget *>(watched)) && QApplication::focusWidget() == gvendita)
        m_dallInterno = true;
    if (gvendita && watched == gvendita && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason perche = static_cast<QFocusEvent *>(event)->reason();
        const bool daFuori = !m_dallInterno;
        m_dallInterno = false;
        if (daFuori && (perche == Qt::TabFocusReason || perche == Qt::BacktabFocusReason))
            entrataDaTab();
    }
    if (gvendita && watched == gvendita->viewport()) {
        // A cell editor of the grid: its arrows are watched until the owner types into it.
        if (event->type() == QEvent::ChildPolished)
            if (auto *e = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
                e && e != LookUpCodice && !e->property("editoreCella").isValid()) {
                e->setProperty("editoreCella", true);
                e->installEventFilter(this);
                SegnaDigitato(e, e);
            }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && watched->property("editoreCella").isValid()) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (Freccia(k) && !watched->property("digitato").toBool()) {
            SpostaCella(gvendita, k->key());
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (m_righe != RigheEditor::Articoli)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && tastoSuGriglia(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return FiltraEventoOverlay(overlay(), watched, event, m_manuale->isChecked(), InMovimento, ColonnaInvio,
                               [this] { LookUpCodiceInvio(); }) ||
           QWidget::eventFilter(watched, event);
}

void TEditorDocumento::invioGriglia()
{
    InvioGriglia(gvendita, TElementi, cSconto, ColonnaInvio);
}

void TEditorDocumento::cellaCambiata()
{
    overlay().cellaCambiata(m_colonna);
    const QWidget *f = window()->focusWidget();
    if (f && f->isVisible() && isAncestorOf(f) && f != gvendita && !gvendita->isAncestorOf(f)) {
        nascondiOverlay();
        return;
    }
    piazzaOverlay();
}

void TEditorDocumento::entrataDaTab()
{
    if (m_righe != RigheEditor::Articoli || m_manuale->isChecked() || !TElementi.active() ||
        !gvendita->isEnabled())
        return;
    // Wherever the cell was left (a price, the VAT), the next scan goes to a row of its own.
    const QAbstractItemModel *m = gvendita->model();
    int riga = 0;
    while (riga < m->rowCount() && !gvendita->cellText(riga, cDescrizione).trimmed().isEmpty())
        ++riga;
    if (riga >= m->rowCount()) {
        try {
            TElementi.last();
            RigaDopo(TElementi);
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
            return;
        }
        QCoreApplication::processEvents(); // the grid takes the new row
        riga = TElementi.recNo() - 1;
    }
    const QModelIndex dove = m->index(riga, cBarcode);
    if (gvendita->currentIndex() == dove)
        piazzaOverlay();
    else
        gvendita->setCurrentIndex(dove);
}

void TEditorDocumento::piazzaOverlay()
{
    nascondiOverlay();
    if (m_righe != RigheEditor::Articoli || m_manuale->isChecked() || InMovimento || !TElementi.active())
        return;
    const QWidget *mostrato = overlay().piazza([this] {
        articoliAperti();
        CaricaOverlay(m_listePronte, Lookup, TArticoli, m_codiciDescr, LookCodedue, TCodice, m_codiciCodedue);
    });
    if (mostrato == Lookup || mostrato == LookCodedue)
        PassaTasto = 1;
}

void TEditorDocumento::LookupScelto(int codice)
{
    // The focus leaving the combo reports the same choice again: it is taken once.
    Lookup->setProperty("iniziale", Lookup->currentText());
    nascondiOverlay();
    if (!rigaAmmessa())
        return;
    // Codes may be stored padded ("000017"): found by value.
    articoliAperti();
    if (codice != 0 && TrovaCodice(TArticoli, QStringLiteral("CODICE"), codice))
        aggiungiArticolo(TArticoli, 1, cDescrizione, false);
}

void TEditorDocumento::LookCodedueScelto(int codice)
{
    // The focus leaving the combo reports the same choice again: it is taken once.
    LookCodedue->setProperty("iniziale", LookCodedue->currentText());
    nascondiOverlay();
    if (!rigaAmmessa())
        return;
    articoliAperti();
    if (codice != 0 && TrovaCodice(TCodice, QStringLiteral("CODICE"), codice))
        aggiungiArticolo(TCodice, 1, cCodedue, false);
}

bool TEditorDocumento::LookUpCodiceInvio()
{
    const QString testo = LookUpCodice->text().trimmed();
    if (testo.isEmpty())
        return true;
    nascondiOverlay();
    if (!rigaAmmessa())
        return false;
    return aggiungiCodice(testo);
}

bool TEditorDocumento::aggiungiCodice(const QString &testo)
{
    articoliAperti();
    if (!TrovaBarcode(TBarcode, testo, LookUpCodice))
        return false;
    aggiungiArticolo(TBarcode, 1, cBarcode, true);
    return true;
}

bool TEditorDocumento::tastoSuGriglia(QObject *watched, QKeyEvent *k)
{
    // A key typed on the grid in one of the article columns goes to that column's overlay.
    const QString testo = k->text();
    const bool comando = k->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (watched != gvendita || comando || m_manuale->isChecked() || testo.isEmpty() || !testo[0].isPrint() ||
        gvendita->currentIndex().column() > cDescrizione || !gvendita->isEnabled())
        return false;
    piazzaOverlay();
    if (LookUpCodice->isVisible())
        LookUpCodice->insert(testo.toUpper());
    for (QComboBox *c : {Lookup, LookCodedue})
        if (c->isVisible())
            c->setEditText(testo);
    if (QWidget *w = overlay().mostrato())
        w->setProperty("digitato", true);
    return true;
}

void TEditorDocumento::bArticoliClick()
{
    nascondiOverlay();
    if (!rigaAmmessa() || !FArticoli)
        return;
    FArticoli->FormatoPrezzo = DecFormat(0);
    FArticoli->SetDisponibilita(IsDisponibilita);
    preparaArticoli();
    FArticoli->Chiamante = [this](int codice) { AddPicked(codice); };
    FArticoli->exec();
    FArticoli->Chiamante = nullptr;
}

void TEditorDocumento::AddPicked(int codice)
{
    // A choice that comes after the document closed has no line to go on.
    if (codice == 0 || !TElementi.active())
        return;
    const bool ok =
        AggiungiScelto(TElementi, codice, RigaConDescrizione, [this](db::Table &a, double quantita) {
            aggiungiArticolo(a, quantita, cBarcode, true);
        });
    if (!ok)
        Caricamento = 0;
}

void TEditorDocumento::bEliminaClick()
{
    if (!EliminaRiga(TElementi))
        return;
    if (dbprezzo)
        dbprezzo->hide();
    RecalcTable();
}

void TEditorDocumento::manualeClick()
{
    if (m_manuale->isChecked())
        nascondiOverlay();
    else if (TElementi.active() && TElementi.state() == db::Table::State::Browse && !TElementi.isEmpty())
        TElementi.edit();
}

void TEditorDocumento::dbprezzoScelto(int indice)
{
    overlay().prezzoScelto(indice);
}

void TEditorDocumento::prezzoDigitato()
{
    overlay().prezzoDigitato();
}

void TEditorDocumento::dbprezzoInvio()
{
    overlay().prezzoInvio(InMovimento, ColonnaInvio);
}

// Pages of two lists.

void TEditorDocumento::aggiungiDaElenco(db::Table &elenco, db::Table &scelte,
                                        const std::function<bool()> &presente,
                                        const std::function<void()> &copia)
{
    if (!elenco.active() || elenco.isEmpty() || elenco.eof())
        return;
    try {
        if (!presente()) {
            ScriviTabella(scelte, [&] {
                scelte.append();
                copia();
                scelte.post();
            });
        }
        if (elenco.recNo() < elenco.recordCount())
            elenco.next(); // on the last row the cursor stays
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTable();
}

void TEditorDocumento::rimuoviScelta(db::Table &scelte, const std::function<void()> &prima)
{
    try {
        if (prima)
            prima();
        if (scelte.active() && !scelte.isEmpty() && !scelte.eof())
            ScriviTabella(scelte, [&] { scelte.deleteRecord(); });
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTable();
}

bool TEditorDocumento::consegnaRighe()
{
    return !TElementi.active() || ConsegnaCelle(righeMostrate());
}

bool TEditorDocumento::totaliPronti()
{
    if (!consegnaRighe())
        return false;
    RecalcTable();
    return m_totali.controlla();
}

bool TEditorDocumento::testataValida(const CampiTestata &campi, bool inArchivio)
{
    const auto cliente = [&] {
        const bool scelto = !Testata->fieldByName("NUMCLI").asString().trimmed().isEmpty();
        return ClienteOppureAvviso(scelto && (!inArchivio || posizionaAnagrafica("NUMCLI")));
    };
    return ControlliTestata(campi, *Testata, cliente, false);
}

QString TEditorDocumento::fuoriIntervallo()
{
    if (Testata && Testata->active() && Testata->hasField(QStringLiteral("SCONTO"))) {
        const QString motivo = ScontoTestataFuoriIntervallo(Testata->fieldByName("SCONTO").asFloat());
        if (!motivo.isEmpty())
            return motivo;
    }
    QString motivo;
    int riga = 0;
    const auto visita = [&](db::Table &e) {
        ++riga;
        if (!motivo.isEmpty() || !RigaDescritta(e))
            return;
        const QString descrizione = e.fieldByName("DESCRIZION").asString();
        motivo = ScontoRigaFuoriIntervallo(e.fieldByName("SCONTO").asFloat(), riga, descrizione);
        if (motivo.isEmpty() && e.hasField(QStringLiteral("IVA")))
            motivo = IvaRigaFuoriIntervallo(e.fieldByName("IVA").asFloat(), riga, descrizione);
    };
    if (m_lettore) {
        perOgniRigaInCorso(visita);
    } else if (TElementi.active()) {
        // Free lines (the deferred invoice's), posted before any save reads them.
        const std::unique_ptr<db::Table> lettore = LettoreRighe(TElementi);
        for (lettore->first(); !lettore->eof(); lettore->next())
            visita(*lettore);
    }
    return motivo;
}

void TEditorDocumento::nomiPulsanti(const char *uscita, const char *salva)
{
    BUscita->setObjectName(QLatin1String(uscita));
    BSalva->setObjectName(QLatin1String(salva));
}
