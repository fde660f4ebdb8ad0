/*
 * Shows sales, purchase or counter-sale sums as a histogram in a modal dialog and prints the same
 * picture. ApriIstogramma puts the mode, code and title into the one shared dialog and runs it;
 * being shown triggers setUp, which resets the controls and ends with the first DrawChart. After
 * that a change in the controls leads back to DrawChart, which turns them into a SceltaIstogramma,
 * has the sums read from the database and keeps the result in m_valori and m_picture. Caricamento
 * holds DrawChart back while the controls are being filled.
 */
#include "reports/statistiche/Istogramma.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFIstogramma *FIstogramma = nullptr;

TFIstogramma::TFIstogramma(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FIstogramma"));
    setWindowTitle(QStringLiteral("Grafico di Vendita"));
    resize(800, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    header = headerBand(QString(), this);
    outer->addWidget(header);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addStretch();
    RxSpeedButton11 = toolButton(this, "RxSpeedButton11", QStringLiteral("Stampa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("Uscita"));
    bar->addWidget(RxSpeedButton11);
    bar->addWidget(BUscita);
    outer->addLayout(bar);
    auto *corpo = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    auto *gAnno = new QGroupBox(QStringLiteral("Anno "), this);
    auto *la = new QVBoxLayout(gAnno);
    CAnno = new QComboBox(gAnno);
    CAnno->setObjectName(QStringLiteral("CAnno"));
    // Offers the current year and the two before it, newest first: in 2024 the entries are 2024,
    // 2023 and 2022. setUp relies on entry 0 being the current year.
    const int anno = plat::Clock::today().year();
    for (int i = 0; i < 3; ++i)
        CAnno->addItem(QString::number(anno - i));
    la->addWidget(CAnno);
    sinistra->addWidget(gAnno);
    auto *gAnd = new QGroupBox(QStringLiteral("Andamento"), this);
    auto *lan = new QVBoxLayout(gAnd);
    RAnni = new QRadioButton(QStringLiteral("Annuale"), gAnd);
    RAnni->setObjectName(QStringLiteral("RAnni"));
    RMesi = new QRadioButton(QStringLiteral("Mensile"), gAnd);
    RMesi->setObjectName(QStringLiteral("RMesi"));
    RAnni->setChecked(true);
    CMesi = new QComboBox(gAnd);
    CMesi->setObjectName(QStringLiteral("CMesi"));
    // The months must be added in calendar order, because scelta() takes the entry's index plus
    // one as the month number.
    for (const char *m : NomiMesiGrafico)
        CMesi->addItem(QString::fromLatin1(m));
    CMesi->hide();
    lan->addWidget(RAnni);
    lan->addWidget(RMesi);
    lan->addWidget(CMesi);
    sinistra->addWidget(gAnd);
    auto *gVis = new QGroupBox(QStringLiteral("Visualizza"), this);
    auto *lv = new QVBoxLayout(gVis);
    rif = new QComboBox(gVis);
    rif->setObjectName(QStringLiteral("rif"));
    lv->addWidget(rif);
    sinistra->addWidget(gVis);
    sinistra->addWidget(new QLabel(QStringLiteral("Totale"), this));
    LTotale = new QLabel(this);
    LTotale->setObjectName(QStringLiteral("LTotale"));
    LTotale->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sinistra->addWidget(LTotale);
    sinistra->addStretch();
    corpo->addLayout(sinistra);
    paint = new QLabel(this);
    paint->setObjectName(QStringLiteral("paint"));
    paint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    corpo->addWidget(paint, 1);
    outer->addLayout(corpo, 1);

    // The two radio buttons share a group box and exclude each other, so RAnni changes state
    // whichever one is clicked. Listening to RAnni alone redraws once per switch; connecting RMesi
    // too would draw twice.
    connect(RAnni, &QRadioButton::toggled, this, [this] {
        CMesi->setVisible(!RAnni->isChecked());
        DrawChart();
    });
    connect(CAnno, &QComboBox::currentIndexChanged, this, &TFIstogramma::DrawChart);
    connect(CMesi, &QComboBox::currentIndexChanged, this, &TFIstogramma::DrawChart);
    connect(rif, &QComboBox::currentIndexChanged, this, &TFIstogramma::DrawChart);
    connect(RxSpeedButton11, &QToolButton::clicked, this, &TFIstogramma::RxSpeedButton11Click);
    connect(BUscita, &QToolButton::clicked, this, [this] {
        Caricamento = true;
        accept();
    });
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

TFIstogramma::~TFIstogramma()
{
    if (FIstogramma == this)
        FIstogramma = nullptr;
}

// A spontaneous show event comes from the window system, for instance when a minimised window is
// restored. Those are skipped so that the user's choices survive; a show made by the program sets
// the dialog up again.
void TFIstogramma::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        setUp();
}

void TFIstogramma::setUp()
{
    // Clearing and refilling rif and moving the indexes emit currentIndexChanged, which is
    // connected to DrawChart. The flag turns those calls into no-ops, so that the single DrawChart
    // at the end sees a complete set of controls.
    Caricamento = true;
    CAnno->setCurrentIndex(0);
    CMesi->setCurrentIndex(plat::Clock::today().month() - 1);
    rif->clear();
    rif->addItems({QStringLiteral("Fatturato"), QStringLiteral("Incassato")});
    rif->setVisible(Modo != 2);
    // The entries of rif depend on the mode: a third one, "Utile", exists only for mode 0, and
    // mode 1 renames the first. The list is rebuilt at each opening because the same dialog serves
    // all modes.
    if (Modo == 0) {
        header->setText(QStringLiteral("GRAFICO DI FATTURAZIONE"));
        rif->addItem(QStringLiteral("Utile"));
    } else if (Modo == 1) {
        header->setText(QStringLiteral("GRAFICO DEI CARICHI"));
        rif->setItemText(0, QStringLiteral("Acquistato"));
    } else {
        header->setText(QStringLiteral("GRAFICO VENDITE AL BANCO"));
    }
    rif->setCurrentIndex(0);
    Caricamento = false;
    DrawChart();
}

SceltaIstogramma TFIstogramma::scelta() const
{
    SceltaIstogramma s;
    s.modo = Modo;
    // Counter sales are not tied to a customer or supplier, so a code left in Codice is dropped in
    // mode 2.
    s.codice = Modo == 2 ? 0 : Codice;
    s.isCliente = IsCliente;
    // currentIndex() is -1 while the combo is empty, as it is before setUp has run; that becomes
    // 0.
    s.rif = std::max(0, rif->currentIndex());
    s.anno = CAnno->currentText().toInt();
    // Month 0 means the whole year. Otherwise the index is shifted by one: March is entry 2 and
    // gives 3.
    s.mese = RAnni->isChecked() ? 0 : CMesi->currentIndex() + 1;
    return s;
}

void TFIstogramma::DrawChart()
{
    if (Caricamento)
        return;
    plat::BusyCursor attesa(this);
    const SceltaIstogramma s = scelta();
    try {
        m_valori = SommaIstogramma(FDB->Database, s);
    } catch (const db::DbError &e) {
        // After a failed read the values become zeros, 12 for the months of a year or 31 for the
        // days of a month, so the picture no longer shows the previous choice's figures.
        m_valori = Valori{std::vector<double>(s.mese == 0 ? 12 : 31, 0.0)};
        plat::dialogs().error(e.message());
    }
    LTotale->setText(FormatImporto(false, m_valori.totale));
    TestiIstogramma t;
    t.legenda = legendaIstogramma(Modo, s.rif);
    t.titolo = Titolo;
    t.periodo = s.mese == 0 ? QStringLiteral("ANNO ") + CAnno->currentText()
                            : CMesi->currentText() + QLatin1Char(' ') + CAnno->currentText();
    // The image is kept as well as shown, because printing draws m_picture and does not read the
    // sums again.
    m_picture = ImmagineIstogramma(m_valori, t);
    paint->setPixmap(QPixmap::fromImage(m_picture));
}

void TFIstogramma::RxSpeedButton11Click()
{
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    const QString testa = Modo == 0   ? QStringLiteral("Totale Fatture € ")
                          : Modo == 1 ? QStringLiteral("Totale Acquisti € ")
                                      : QStringLiteral("Totale Venduto € ");
    // The total is taken from the label, so the printed figure is the one on screen; LTrim removes
    // leading padding before it is joined to the caption.
    const QString riga = testa + LTrim(LTotale->text()) + QStringLiteral(" - Anno ") + CAnno->currentText();
    EseguiStampa(*dest, 1, QStringLiteral("Grafico di Vendita"),
                 [&](plat::Canvas &c) { StampaGrafico(c, m_picture, {riga}); });
}

void ApriIstogramma(int modo, int codice, bool isCliente, const QString &titolo)
{
    if (!FIstogramma)
        return;
    // These fields must be set before exec(), since showing the dialog runs setUp and the first
    // DrawChart, and both read them.
    FIstogramma->Modo = modo;
    FIstogramma->Codice = codice;
    FIstogramma->IsCliente = isCliente;
    FIstogramma->Titolo = titolo;
    FIstogramma->exec();
}
