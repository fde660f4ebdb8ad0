#pragma once

// The configuration: "Dati.ini", the company record CONFIG, the numbering suffixes and the two
// passwords. Its option boxes are read by the other forms while the program runs.

#include "db/Table.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QFontComboBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace plat {
class DBEdit;
class IniBatch;
class DBImage;
class DBCheckBox;
class DBComboBox;
} // namespace plat

class TFConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFConfig(QWidget *parent = nullptr); // FormCreate (without the access check)
    ~TFConfig() override;

    // The program password at start: true when none is set or the entry is right. False ends
    // the program without a message.
    bool ControlloAccesso();

    void FormActivate();
    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void BtnPasswdClick(int tag); // 0 program password, 1 archive password
    void RxSpeedButton1Click(); // the logo's "Sfoglia..."
    void RxSpeedButton4Click(); // Nuova Numerazione
    void AGGPRZACQClick();
    void cmarcaChange();
    void bdirpalmClick();

    void LoadSuffissi(QComboBox *combo);
    void LoadSuffissiTutte(QComboBox *combo);
    bool AddSuffisso(const QString &suffisso);

    // Counters and line deletion on the form's tables.
    int NextCounter(const QString &nome, int commit);
    void SetCounter(const QString &nome, int valore);
    void DeleteRighe(const QString &tabella, int numReg);

    // Prepared company fields.
    QString Ragione, Ragion2, RigaRagione, RigaPIva, PIva, Address, Citta, Email, Abi, Cab, Sia, Ncc, Banca;
    QString Esiva, InfoInFatt, NewAnnota, Suffisso, RigaCfRea, RigaTelFax, RigaWeb;
    bool IsLogo = false;
    double ImpoSpe = 0;
    QString Passwd, Passar; // protected forms

    // Option boxes read by other forms.
    QCheckBox *PrezzoDDT, *VisUtile, *CalcPeso, *AvvScorta, *scaprev, *vendbanco, *Vocisped, *PrnBCode, *csepcol,
        *privati, *bancapp, *buonicons, *AGGPRZACQ, *CalcPrzMed, *CalcPrzVnd, *AutoBarCode, *Prezzoiva, *CAutoSave,
        *cstampante, *ccomuni, *calcresto, *cpalmare;
    QRadioButton *rlistino1, *rlistino2, *rlistino3, *rlistino4;
    QLineEdit *dirpalm;
    QComboBox *plistino, *frequenza, *ccom, *cmarca, *cspeed;
    QSpinBox *sdecdet, *sdectot, *sdecqta, *EmargSup;
    QFontComboBox *FontCombo;
    plat::DBComboBox *dbsuffisso;
    plat::DBEdit *dbprivacy;
    plat::DBImage *DBFoto;
    plat::DBCheckBox *llogo;
    QTabWidget *book;
    QToolButton *BSalva, *RxSpeedButton3, *BtnPasswd, *RxSpeedButton1, *RxSpeedButton4, *bdirpalm, *BSfogliaLogo;

    db::Table TConfig;
    db::Table TCounters;
    db::Table TArcArt;
    db::Table Table;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc does nothing: only Salva and Annulla close the form

private:
    static QString iniPath();
    void LoadConfig();
    void readSettings();
    void writeSettings(plat::IniBatch &ini) const; // every key the form keeps, into one write
    void openForEdit();
    plat::DBEdit *dbEdit(QWidget *parent, const QString &column);

    // The family the font list showed for the stored face name (a substitute when that face is
    // not installed): only a different choice replaces the stored name.
    QString m_carattereMostrato;
    db::RowsAsRead m_letta; // the company record as the form read it
};

extern TFConfig *FConfig;
