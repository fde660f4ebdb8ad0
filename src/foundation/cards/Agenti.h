#pragma once

// The agents archive "Archivio Agenti", shown inside the main window's work panel: the agents in
// name order with their zones, and the buttons that create, modify and delete them.

#include "db/Table.h"

#include <QWidget>

class QToolButton;

namespace plat {
class DBGrid;
} // namespace plat

class TFAgenti : public QWidget {
    Q_OBJECT
  public:
    explicit TFAgenti(QWidget *parent = nullptr); // FormCreate
    ~TFAgenti() override;

    void FormShow();
    void SpeedButton3Click(); // Nuovo
    void BModificaClick();
    void SpeedButton4Click();   // Elimina
    void RxSpeedButton1Click(); // Provvigioni
    void BUscitaClick();

    db::Table TTable;   // AGENTI, tag AGENTE
    db::Table TClienti; // CLIENTI, tag NOME: the customers an agent is linked to

    plat::DBGrid *g1;
    QToolButton *RxSpeedButton5, *RxSpeedButton6, *RxSpeedButton7, *RxSpeedButton1, *RxSpeedButton2;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void layoutColumns();
};

extern TFAgenti *FAgenti;
