/*
 * Builds the rows, panels and grids of controls that the editors share, and hands the controls
 * back through references to the editor's own pointers. The member structs are passed as const,
 * yet their fields are references, so an assignment such as `membri.numero = ...` sets the
 * editor's variable. Small builders serve the larger ones: CampoGriglia lays the customer's fields
 * and PannelloUtile opens the sales foot. CreaPiedeVendita returns a loose layout for the caller
 * to place, while BarraRighe installs its own on the page.
 */
#include "sales/editor/PartiSchermo.h"

#include "foundation/shared/FormParts.h"
#include "platform/CampoData.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "sales/editor/EditorDocumento.h"
#include "sales/editor/TotaliTestata.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

int LarghezzaData(const QWidget *casella)
{
    // The sample has eleven characters, one digit more than a date such as 31/12/2024, and 12
    // pixels are added to its width. The result holds for the font the box has at the time of the
    // call.
    return casella->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12;
}

void CreaStrisciaNumero(QWidget *form, QHBoxLayout *riga, const char *nomeArchivio,
                        const StrisciaNumero &membri)
{
    riga->addWidget(new QLabel(QStringLiteral("Numero"), form));
    membri.numero = new plat::DBEdit(QStringLiteral("numfat"), form);
    membri.numero->setFixedWidth(70);
    riga->addWidget(membri.numero);
    membri.suffisso = new plat::DBComboBox(QStringLiteral("dbsuffisso"), form);
    membri.suffisso->setFixedWidth(60);
    riga->addWidget(membri.suffisso);
    riga->addWidget(new QLabel(QStringLiteral("Data"), form));
    membri.data = new plat::DBEdit(QStringLiteral("datafat"), form);
    membri.data->setFixedWidth(LarghezzaData(membri.data));
    plat::FormaData(membri.data);
    riga->addWidget(membri.data);
    riga->addWidget(new QLabel(QStringLiteral("Cliente"), form));
    membri.anagrafica = new plat::DBLookupCombo(QStringLiteral("DBCliente"), form);
    riga->addWidget(membri.anagrafica, 1);
    membri.archivio = toolButton(form, nomeArchivio, QStringLiteral("Clienti"));
    riga->addWidget(membri.archivio);
}

// The caption takes `colonna` and the box the column after it, so a second block beside one at
// column 0 has to start at column 2.
plat::DBEdit *CampoGriglia(QWidget *pagina, QGridLayout *g, int riga, int colonna, const QString &nome,
                           const QString &etichetta)
{
    auto *e = new plat::DBEdit(nome, pagina);
    g->addWidget(new QLabel(etichetta, pagina), riga, colonna);
    g->addWidget(e, riga, colonna + 1);
    return e;
}

// Fills columns 0 and 1 of its seven rows, so the caller must keep those cells of the grid free.
void CreaCampiCliente(QWidget *pagina, QGridLayout *g, const CampiCliente &membri)
{
    membri.address = CampoGriglia(pagina, g, 0, 0, QStringLiteral("dbaddress"), QStringLiteral("Via/P.zza"));
    membri.cap = CampoGriglia(pagina, g, 1, 0, QStringLiteral("dbcap"), QStringLiteral("CAP"));
    membri.citta = CampoGriglia(pagina, g, 2, 0, QStringLiteral("dbcitta"), QStringLiteral("Città"));
    membri.prov = CampoGriglia(pagina, g, 3, 0, QStringLiteral("dbprov"), QStringLiteral("Prov."));
    membri.pivacf = CampoGriglia(pagina, g, 4, 0, QStringLiteral("dbpivacf"), QStringLiteral("Part. IVA"));
    membri.codfisc =
        CampoGriglia(pagina, g, 5, 0, QStringLiteral("dbcodfisc"), QStringLiteral("Cod. Fiscale"));
    membri.agente = CampoGriglia(pagina, g, 6, 0, QStringLiteral("dbagente"), QStringLiteral("Agente"));
    membri.agente->setReadOnly(true);
}

// Caption and box are children of one panel, so showing or hiding the returned widget acts on both
// at once.
QWidget *PannelloUtile(QWidget *form, QHBoxLayout *riga, plat::DBEdit *&utile)
{
    auto *pannello = new QWidget(form);
    auto *u = new QHBoxLayout(pannello);
    // The panel's layout would otherwise add its own margins inside the row and set this box apart
    // from the others.
    u->setContentsMargins(0, 0, 0, 0);
    u->addWidget(new QLabel(QStringLiteral("Utile"), pannello));
    utile = new plat::DBEdit(QStringLiteral("dbutile"), pannello);
    u->addWidget(utile);
    riga->addWidget(pannello);
    return pannello;
}

QHBoxLayout *CreaPiedeVendita(QWidget *form, const QString &imposta, std::initializer_list<QWidget *> prima,
                              const PiedeVendita &membri)
{
    auto *riga = new QHBoxLayout;
    membri.pannelloUtile = PannelloUtile(form, riga, membri.utile);
    riga->addStretch();
    for (QWidget *w : prima)
        riga->addWidget(w);
    membri.sconto = CampoTotale(form, riga, "dbsconto", QStringLiteral("Sconto %"));
    membri.imponibile = CampoTotale(form, riga, "dbimponibile", QStringLiteral("Imponibile"));
    membri.imposta = CampoTotale(form, riga, "dbimposta", imposta);
    membri.totale = CampoTotale(form, riga, "dbtotale", QStringLiteral("Totale "));
    // These two calls read the pointers as they are now, so they come after all five boxes are
    // made. The discount is missing from the first list because it is not a computed figure.
    TotaliCalcolati({membri.utile, membri.imponibile, membri.imposta, membri.totale});
    CaselleTotali({membri.sconto, membri.utile, membri.imponibile, membri.imposta, membri.totale});
    return riga;
}

QCheckBox *CasellaRighe(QWidget *pagina, const char *nome, const QString &testo)
{
    auto *c = new QCheckBox(testo, pagina);
    c->setObjectName(QLatin1String(nome));
    return c;
}

QToolButton *BottoneStorico(QWidget *pagina, const char *nome, const QString &suggerimento)
{
    QToolButton *b = toolButton(pagina, nome, QStringLiteral("Storico"));
    b->setToolTip(suggerimento);
    return b;
}

QVBoxLayout *BarraRighe(QWidget *pagina, std::initializer_list<QWidget *> caselle,
                        std::initializer_list<QWidget *> filtro,
                        std::initializer_list<QToolButton *> strumenti)
{
    // Installs itself as the page's layout, so `pagina` must not have one already.
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(2, 2, 2, 2);
    auto *barra = new QHBoxLayout;
    // Tight enough that the boxes and tools of a purchase editor, letters included, stay whole at 800 px.
    barra->setSpacing(3);
    for (QWidget *w : caselle)
        barra->addWidget(w);
    barra->addStretch();
    for (QWidget *w : filtro)
        barra->addWidget(w);
    for (QToolButton *b : strumenti)
        barra->addWidget(b);
    // The bar has no parent until this call, which gives it to the column and makes `pagina` the
    // parent of its widgets.
    col->addLayout(barra);
    return col;
}
