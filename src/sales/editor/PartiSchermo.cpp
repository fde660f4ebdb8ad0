#include "sales/editor/PartiSchermo.h"

#include "foundation/shared/FormParts.h"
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
    return casella->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12;
}

StrisciaNumero CreaStrisciaNumero(QWidget *form, QHBoxLayout *riga, const char *nomeArchivio)
{
    StrisciaNumero s;
    riga->addWidget(new QLabel(QStringLiteral("Numero"), form));
    s.numero = new plat::DBEdit(QStringLiteral("numfat"), form);
    s.numero->setFixedWidth(70);
    riga->addWidget(s.numero);
    s.suffisso = new plat::DBComboBox(QStringLiteral("dbsuffisso"), form);
    s.suffisso->setFixedWidth(60);
    riga->addWidget(s.suffisso);
    riga->addWidget(new QLabel(QStringLiteral("Data"), form));
    s.data = new plat::DBEdit(QStringLiteral("datafat"), form);
    s.data->setFixedWidth(LarghezzaData(s.data));
    riga->addWidget(s.data);
    riga->addWidget(new QLabel(QStringLiteral("Cliente"), form));
    s.anagrafica = new plat::DBLookupCombo(QStringLiteral("DBCliente"), form);
    riga->addWidget(s.anagrafica, 1);
    s.archivio = toolButton(form, nomeArchivio, QStringLiteral("Clienti"));
    riga->addWidget(s.archivio);
    return s;
}

plat::DBEdit *CampoGriglia(QWidget *pagina, QGridLayout *g, int riga, int colonna, const QString &nome,
                           const QString &etichetta)
{
    auto *e = new plat::DBEdit(nome, pagina);
    g->addWidget(new QLabel(etichetta, pagina), riga, colonna);
    g->addWidget(e, riga, colonna + 1);
    return e;
}

CampiCliente CreaCampiCliente(QWidget *pagina, QGridLayout *g)
{
    CampiCliente c;
    c.address = CampoGriglia(pagina, g, 0, 0, QStringLiteral("dbaddress"), QStringLiteral("Via/P.zza"));
    c.cap = CampoGriglia(pagina, g, 1, 0, QStringLiteral("dbcap"), QStringLiteral("CAP"));
    c.citta = CampoGriglia(pagina, g, 2, 0, QStringLiteral("dbcitta"), QStringLiteral("Città"));
    c.prov = CampoGriglia(pagina, g, 3, 0, QStringLiteral("dbprov"), QStringLiteral("Prov."));
    c.pivacf = CampoGriglia(pagina, g, 4, 0, QStringLiteral("dbpivacf"), QStringLiteral("Part. IVA"));
    c.codfisc = CampoGriglia(pagina, g, 5, 0, QStringLiteral("dbcodfisc"), QStringLiteral("Cod. Fiscale"));
    c.agente = CampoGriglia(pagina, g, 6, 0, QStringLiteral("dbagente"), QStringLiteral("Agente"));
    c.agente->setReadOnly(true);
    return c;
}

QWidget *PannelloUtile(QWidget *form, QHBoxLayout *riga, plat::DBEdit *&utile)
{
    auto *pannello = new QWidget(form);
    auto *u = new QHBoxLayout(pannello);
    u->setContentsMargins(0, 0, 0, 0);
    u->addWidget(new QLabel(QStringLiteral("Utile"), pannello));
    utile = new plat::DBEdit(QStringLiteral("dbutile"), pannello);
    u->addWidget(utile);
    riga->addWidget(pannello);
    return pannello;
}

PiedeVendita CreaPiedeVendita(QWidget *form, const QString &imposta, std::initializer_list<QWidget *> prima)
{
    PiedeVendita p;
    p.riga = new QHBoxLayout;
    p.pannelloUtile = PannelloUtile(form, p.riga, p.utile);
    p.riga->addStretch();
    for (QWidget *w : prima)
        p.riga->addWidget(w);
    p.sconto = CampoTotale(form, p.riga, "dbsconto", QStringLiteral("Sconto %"));
    p.imponibile = CampoTotale(form, p.riga, "dbimponibile", QStringLiteral("Imponibile"));
    p.imposta = CampoTotale(form, p.riga, "dbimposta", imposta);
    p.totale = CampoTotale(form, p.riga, "dbtotale", QStringLiteral("Totale "));
    TotaliCalcolati({p.utile, p.imponibile, p.imposta, p.totale});
    CaselleTotali({p.sconto, p.utile, p.imponibile, p.imposta, p.totale});
    return p;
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
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(2, 2, 2, 2);
    auto *barra = new QHBoxLayout;
    for (QWidget *w : caselle)
        barra->addWidget(w);
    barra->addStretch();
    for (QWidget *w : filtro)
        barra->addWidget(w);
    for (QToolButton *b : strumenti) {
        b->setFocusPolicy(Qt::NoFocus);
        barra->addWidget(b);
    }
    col->addLayout(barra);
    return col;
}
