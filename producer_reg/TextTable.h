// Rows of text cells kept as one text and the cells' ends: a list of 200,000
// producers of 30 columns is then one allocation, not six million strings.
#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <vector>

class TTextTable {
public:
    explicit TTextTable(int columns = 0) : m_columns(columns) {}

    int columns() const { return m_columns; }
    size_t rows() const { return m_columns > 0 ? m_ends.size() / size_t(m_columns) : 0; }
    // Cells are added row after row, left to right.
    void add(QStringView cell)
    {
        m_text += cell;
        m_ends.push_back(m_text.size());
    }
    void addRow(const QStringList& cells)
    {
        for (int c = 0; c < m_columns; ++c)
            add(c < cells.size() ? QStringView(cells.at(c)) : QStringView());
    }
    // The first columns() cells of a row (row[c] a text), as one piece: the
    // text grows once per row, the cells are plain copies (an export adds
    // millions of cells).
    template <typename Row>
    void addRowOf(const Row& row)
    {
        qsizetype length = 0;
        for (int c = 0; c < m_columns; ++c)
            length += QStringView(row[c]).size();
        qsizetype end = m_text.size();
        m_text.resize(end + length);
        QChar* text = m_text.data();
        for (int c = 0; c < m_columns; ++c) {
            const QStringView cell(row[c]);
            std::copy_n(cell.data(), cell.size(), text + end);
            end += cell.size();
            m_ends.push_back(end);
        }
    }
    QStringView cell(size_t row, int column) const
    {
        const size_t i = row * size_t(m_columns) + size_t(column);
        const qsizetype begin = i ? m_ends[i - 1] : 0;
        return QStringView(m_text).mid(begin, m_ends[i] - begin);
    }
    void reserve(size_t rows, qsizetype characters)
    {
        m_ends.reserve(rows * size_t(m_columns));
        m_text.reserve(characters);
    }

private:
    int m_columns;
    QString m_text;
    std::vector<qsizetype> m_ends;
};
