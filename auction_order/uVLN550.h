// uVLN550: the auction-order window TfrmOrder ("경매순서조정"). The clerk moves the
// sheets of one market, sector and auction date from the left list (old order)
// into the right list (new order), arranges them there and applies; "초기화" puts
// every listed sheet back to arrival order. The lists and their moves are
// TOrderLists; the window wires keys, buttons and grids to them and to the data
// module.
#pragma once
#include "auction_order/OrderLists.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TdmVLN550;
class TOrderGridModel;

namespace vln { class KeyPreview; }

class TfrmOrder : public QDialog {
    Q_OBJECT
public:
    // FormCreate.
    explicit TfrmOrder(TdmVLN550& dm, QWidget* parent = nullptr);
    ~TfrmOrder() override;

    QLabel* pnlT = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* cbxItem = nullptr;
    QLineEdit* edtSect = nullptr;
    QLineEdit* edtPmdate = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdInit = nullptr;
    QPushButton* cmdClose = nullptr;
    QTableView* grdMlist = nullptr;
    QFrame* Panel2 = nullptr;
    QToolButton* cmdToRightAll = nullptr;
    QToolButton* cmdToRightSlts = nullptr;
    QToolButton* cmdToLeftSlts = nullptr;
    QToolButton* cmdToLeftAll = nullptr;
    QToolButton* cmdUp = nullptr;
    QToolButton* cmdDown = nullptr;
    QTableView* grdMlistOrdered = nullptr;
    QFrame* StatusBar1 = nullptr;

    const TOrderLists& lists() const { return m_lists; }
    // Panel texts of the status bar, exactly as set (0 "메시지", 1 message, 2 version).
    const QString& statusText(int panel) const { return m_statusTexts[size_t(panel)]; }
    // Tag of cmdInit: -1 reset running, 1 reset done, 0 applied since.
    int initTag() const { return m_initTag; }

    // Handlers.
    void cmdSearchClick();
    void cmdSaveClick();
    void cmdInitClick();
    void cmdCloseClick();
    void cmdToRightAllClick();
    void cmdToRightSltsClick();
    void cmdToLeftSltsClick();
    void cmdToLeftAllClick();
    void cmdUpClick();
    void cmdDownClick();

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCriteria();
    void buildLists();
    void buildStatusBar();
    void connectHandlers();

    bool FormKeyDown(QObject* receiver, QKeyEvent* event); // true: key consumed
    bool previewEvent(QWidget* watched, QEvent* event);    // focus of the grids
    void criteriaChange();
    void grdMlistOrderedEnter();
    void grdMlistOrderedExit();
    void grdMlistEnter();
    void grdMlistOrderedRowEnter();
    void EnableMoveLeft(bool on);
    void EnableMoveRight(bool on);
    void FillSheetList();
    void moveRight(bool all);
    void moveLeft(bool all);
    void afterMove(bool towardsRight);
    void moveWithinRight(int (TOrderLists::*move)(int));
    void Apply(bool reset);

    void setMessage(const QString& text);
    void setStatusText(int panel, const QString& text);
    void refreshLists(int leftCurrent, int rightCurrent);
    std::vector<int> rowsToMove(QTableView* grid) const;
    static int currentRow(const QTableView* grid);
    int box(vln::MsgIcon icon, const QString& text, int buttons = vln::MsgOk, int defaultButton = vln::MsgOk);

    TdmVLN550& m_dm;
    TOrderLists m_lists;
    TOrderGridModel* m_leftModel = nullptr;
    TOrderGridModel* m_rightModel = nullptr;
    std::array<QLabel*, 3> m_statusPanels{};
    std::array<QString, 3> m_statusTexts;
    int m_initTag = 0;
    bool m_criteriaDetached = false;
    vln::KeyPreview* m_keyPreview = nullptr;
};
