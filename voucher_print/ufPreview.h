// ufPreview: the preview window "Custom preview" of the sales vouchers. It
// pages through the prepared pages, zooms in steps of 15 percentage points,
// prints through the print dialog and (hidden) saves the pages as a PDF file.
// Pages are painted from their placed text when shown, never kept as pictures.
#pragma once
#include "voucher_print/ReportEngine.h"

#include <QDialog>
#include <QWidget>

class QScrollArea;
class QToolButton;

// The page area: the current page at the current zoom.
class TPreviewPage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int page READ page)
    Q_PROPERTY(double zoom READ zoom)
    Q_PROPERTY(int pageCount READ pageCount)
public:
    TPreviewPage(const std::vector<rpt::TPage>& pages, QWidget* parent);
    int page() const { return m_page; }
    int pageCount() const { return int(m_pages.size()); }
    double zoom() const { return m_zoom; }
    void setPage(int page);
    void setZoom(double zoom);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const std::vector<rpt::TPage>& m_pages;
    int m_page = 0;
    double m_zoom = 100;
    rpt::TFontCache m_fonts; // the fields' fonts, made once and not on every paint
};

class TfrmfPreview : public QDialog {
    Q_OBJECT
public:
    TfrmfPreview(const std::vector<rpt::TPage>& pages, const QString& title, QWidget* parent);
    ~TfrmfPreview() override;

    TPreviewPage* frPreview1 = nullptr;
    QToolButton *BB_FirstPG = nullptr, *BB_PriorPG = nullptr, *BB_NextPG = nullptr, *BB_LastPG = nullptr;
    QToolButton *BB_ZoomIn = nullptr, *BB_ZoomOut = nullptr;
    QToolButton* frSpeedButton[12] = {}; // 1..11 as named

    // Prints the pages (the print dialog first); saves them as a PDF file.
    void Print();
    bool SaveReport(const QString& path) const;

protected:
    bool event(QEvent* e) override;

private:
    void connectButtons();
    void FormActivate();

    const std::vector<rpt::TPage>& m_pages;
    QString m_title;
    QScrollArea* m_scroll = nullptr;
};
