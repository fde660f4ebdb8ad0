#pragma once

// The sales menu "VENDITA": eight large buttons, one per kind of sales document, each opening its
// editor for a new document inside the main window's work panel.

#include "db/Table.h"

#include <QWidget>

class QToolButton;

class TFVendita : public QWidget {
    Q_OBJECT
  public:
    explicit TFVendita(QWidget *parent = nullptr); // FormCreate
    ~TFVendita() override;

    void FormShow();
    void LayoutButtons(int W, int H);
    // Opens the sales document editor on a new document of kind Modo (0 to 3).
    void ApriVendPage(int Modo);
    void b11Click();
    void b21Click();
    void b31Click();
    void b41Click();
    void b12Click();
    void b22Click();
    void b32Click();
    void b42Click();
    void BUscitaClick();

    db::Table TVendita; // the header table handed to the editor

    QToolButton *b11, *b21, *b31, *b41, *b12, *b22, *b32, *b42;
    QToolButton *BUscita;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    bool occupato() const;
    // An editor being opened lets events through while it loads; a second press meanwhile
    // would delete it under its own show.
    bool m_apertura = false;
};

extern TFVendita *FVendita;
