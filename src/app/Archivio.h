#pragma once

// The archives menu "Archivio", shown inside the main window's work panel: fifteen large
// buttons that open the archives, and the tool bar that saves, restores, verifies and compacts
// the whole archive, shows the summary and the lookup lists and restarts the yearly numbers.

#include "foundation/maintenance/Salvataggio.h"

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

class TFArchivio : public QWidget {
    Q_OBJECT
  public:
    explicit TFArchivio(QWidget *parent = nullptr); // FormCreate
    ~TFArchivio() override;

    // Sizes and places the fifteen buttons for a work panel of W x H.
    void LayoutButtons(int W, int H);

    void FormShow();
    void b11Click();
    void b12Click();
    void b13Click();
    void b14Click();
    void b15Click();
    void b21Click();
    void b22Click();
    void b23Click();
    void b24Click();
    void b25Click();
    void b31Click();
    void b32Click();
    void b33Click();
    void b34Click();
    void b35Click();
    void salvaClick();          // Salva
    void SpeedButton3Click();   // Carica
    void SpeedButton12Click();  // Verifica
    void RxSpeedButton2Click(); // Riepilogo
    void BVarieClick();
    void RxSpeedButton1Click();  // Inizio Anno
    void RxSpeedButton14Click(); // Invia
    void bpalmareClick();        // Trasferisci
    void BUscitaClick();

    // Ends the program after a restore; the program quits its event loop, tests replace it.
    static std::function<void()> Termina;

    QToolButton *b11, *b12, *b13, *b14, *b15, *b21, *b22, *b23, *b24, *b25, *b31, *b32, *b33, *b34, *b35;
    QToolButton *RxSpeedButton5, *RxSpeedButton6, *RxSpeedButton7, *RxSpeedButton2, *BVarie, *RxSpeedButton1,
        *RxSpeedButton14, *bpalmare, *RxSpeedButton4;
    QProgressBar *PG;

  protected:
    void showEvent(QShowEvent *event) override;
    // The buttons follow the work panel when the window changes size, also under an archive.
    void resizeEvent(QResizeEvent *event) override;

  private:
    bool maintenanceAllowed();
    int backupConIndicatore(const QString &archive, bool report);
    void showInWorkPanel(QWidget *form);
    QWidget *m_body;
};

extern TFArchivio *FArchivio;
