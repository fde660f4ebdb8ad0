/*
 * Keeps a running y down the page for a caller that draws the rows itself. The caller opens with
 * intestazione, then brackets a row with primaDellaRiga and dopoLaRiga, passing the same heights
 * to both. Either may turn the page through nuovaPagina, which resets y and repeats the titles.
 */
#include "ElencoColonne.h"

#include "foundation/printing/Stampa.h"
#include "platform/Canvas.h"

ElencoColonne::ElencoColonne(plat::Canvas &canvas, std::vector<int> inizio, int unita, QStringList titoli,
                             int primaY, int regole, int spazio)
    : m_canvas(canvas), m_inizio(std::move(inizio)), m_titoli(std::move(titoli)),
      m_W(canvas.pageWidth() - 100), m_piede(canvas.pageHeight() * 97 / 100), m_u(m_W / unita),
      m_primaY(primaY), m_regole(regole), m_spazio(spazio)
{
    canvas.setBrushStyle(Qt::NoBrush);
    m_hTitoli = textHeightAt(canvas, 7);
}

void ElencoColonne::intestazione(int &y)
{
    setPrintFont(m_canvas, 7, false);
    const int colonne = int(m_titoli.size());
    for (int c = 0; c < colonne; ++c)
        centredText(m_canvas, (x(c) + x(c + 1)) / 2, y, m_titoli[c]);
    y += m_hTitoli + 5;
    for (int i = 0; i < m_regole; ++i)
        m_canvas.line(m_L, y + i, x(colonne), y + i);
    y += m_spazio;
    setPrintFont(m_canvas, 9, false);
    centredText(m_canvas, m_W / 2, m_piede + m_hTitoli,
                QStringLiteral("- ") + QString::number(m_pagina) + QStringLiteral(" -"));
    ++m_pagina;
}

void ElencoColonne::nuovaPagina(int &y)
{
    m_canvas.newPage();
    y = m_primaY;
    intestazione(y);
}

bool ElencoColonne::primaDellaRiga(int &y, int hRiga, int oltre)
{
    // A one-line row needs no test, as dopoLaRiga left room for it after the row before. With
    // m_piede 2910, y 2800, hRiga 40 and oltre 80, the sum 2920 turns the page.
    if (oltre <= 0 || y + hRiga + oltre < m_piede)
        return false;
    nuovaPagina(y);
    return true;
}

void ElencoColonne::dopoLaRiga(int &y, int hRiga, int oltre)
{
    y += hRiga + oltre;
    m_canvas.line(m_L, y, x(int(m_titoli.size())), y);
    y += 7;
    if (y + hRiga >= m_piede)
        nuovaPagina(y);
}
