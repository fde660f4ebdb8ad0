#pragma once

// The main window: five menu buttons, the work panel `pm` that embedded forms live in, the
// status bar, the handheld poll and the exit dialog.

#include "foundation/shared/HandheldFolder.h"

#include <QMainWindow>
#include <QPointer>

class QFrame;
class QLabel;
class QStatusBar;
class QTimer;
class QToolButton;

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMain(QWidget *parent = nullptr); // FormCreate
    ~TFMain() override;

    void FormActivate();
    void FormResize();
    void pvClick();
    void paClick();
    void ppClick();
    void psClick();
    void SpeedButton5Click();
    void btninfoClick();
    void BUscitaClick();
    void TimerTimer();

    // The archive password, when one is set, must be given before the archives, the cash
    // journal and the prints open.
    bool ArchivePasswordOk();
    QString companyLine() const;
    void showCompanyLine();

    QFrame *pm = nullptr;
    QLabel *Image1 = nullptr;
    QToolButton *pa = nullptr;
    QToolButton *pv = nullptr;
    QToolButton *ps = nullptr;
    QToolButton *pp = nullptr;
    QToolButton *pconf = nullptr;
    QFrame *p1 = nullptr;
    QLabel *pl = nullptr;
    QToolButton *btninfo = nullptr;
    QToolButton *RxSpeedButton4 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *topimage = nullptr;
    QStatusBar *sb = nullptr;
    QLabel *sbPanels[4] = {};
    QTimer *Timer = nullptr;

    bool handheldEnabled() const { return m_palmare; }
    HandheldFolder &fileLists() { return m_files; }
    bool fileListsCreated() const { return m_fileListsCreated; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override; // FormClose
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void seguiPannello(const QSize &prima);
    void embed(QWidget *form, bool fill);
    bool occupato(); // an editor loading or a register run: nothing else starts (after a message)
    void riapri(const QList<QPointer<QWidget>> &schermi); // shown again: their tables reopen
    bool m_palmare = false;
    bool m_firstActivation = true;
    bool m_inResize = false;
    bool m_fileListsCreated = false;
    HandheldFolder m_files;
};

extern TFMain *FMain;
