#pragma once

// "Vendite per categoria": the revenue of what TABLE5 holds split by article category into
// taxable amount, VAT and total, with a printed list.

#include "reports/statistiche/StampaStatistiche.h"
#include "reports/statistiche/Statistiche.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QToolButton;

class TFVendXCat : public QDialog {
    Q_OBJECT
  public:
    explicit TFVendXCat(QWidget *parent = nullptr);
    ~TFVendXCat() override;

    QString Periodo;

    void Calcola();             // each showing
    void RxSpeedButton2Click(); // Stampa
    std::vector<RigaCategoria> Righe() const { return m_righe; }

    QLabel *LPeriodo;
    QTableWidget *grid;
    QToolButton *RxSpeedButton2, *RxSpeedButton4;

  protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

  private:
    std::vector<RigaCategoria> m_righe;
};

extern TFVendXCat *FVendXCat;

// The categories in name order with their sums.
std::vector<RigaCategoria> RigheCategorie(db::Database &db, const SommeCategorie &s);
