#pragma once

#include <QVariant>
#include <QVector>
#include <algorithm>
#include <vector>

// Rows of one width held in blocks of many rows. A month of bills is
// thousands of rows: a vector of its own for each row cost an allocation and
// a free per row, more than reading the row from the engine. Addressed as a
// vector of rows: table[row][column].
class RowTable
{
    template <typename Cell>
    class RowRef
    {
    public:
        RowRef(Cell *cells, int width) : m_cells(cells), m_width(width) {}
        Cell &operator[](int column) const { return m_cells[column]; }
        qsizetype size() const { return m_width; }
        operator QVector<QVariant>() const { return QVector<QVariant>(m_cells, m_cells + m_width); }
        // Cells past the values' end become null.
        const RowRef &operator=(const QVector<QVariant> &values) const
        {
            for (int c = 0; c < m_width; ++c)
                m_cells[c] = c < values.size() ? values[c] : QVariant();
            return *this;
        }

    private:
        Cell *m_cells;
        int m_width;
    };

public:
    using Row = RowRef<QVariant>;
    using ConstRow = RowRef<const QVariant>;

    RowTable() = default;
    explicit RowTable(int width) : m_width(width), m_blockRows(blockRowsFor(width)) {}
    // Rows worked out in code, each cut or padded to the width.
    RowTable(QVector<QVector<QVariant>> &&rows, int width) : RowTable(width)
    {
        for (QVector<QVariant> &r : rows) {
            QVariant *cells = appendRow();
            for (int c = 0; c < width && c < r.size(); ++c)
                cells[c] = std::move(r[c]);
        }
        rows.clear();
    }

    int width() const { return m_width; }
    qsizetype size() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    void clear()
    {
        m_blocks.clear();
        m_rows = 0;
    }

    Row operator[](qsizetype row) { return {cell(row), m_width}; }
    ConstRow operator[](qsizetype row) const { return {cell(row), m_width}; }

    // A new last row of null cells, to be filled by the caller.
    QVariant *appendRow()
    {
        std::vector<QVariant> &block = blockForNewRow();
        block.resize(block.size() + size_t(m_width));
        ++m_rows;
        return block.data() + block.size() - size_t(m_width);
    }
    // A new last row of the values value(0) to value(width - 1), each made
    // in its cell: a row read from the engine is not first made null.
    template <typename Value>
    QVariant *appendRowOf(Value &&value)
    {
        std::vector<QVariant> &block = blockForNewRow();
        for (int c = 0; c < m_width; ++c)
            block.emplace_back(value(c));
        ++m_rows;
        return block.data() + block.size() - size_t(m_width);
    }
    void append(const QVector<QVariant> &values)
    {
        appendRow();
        (*this)[m_rows - 1] = values;
    }
    // The other table's rows after these, as wide as these.
    void append(RowTable &&other)
    {
        other.setWidth(m_width);
        for (qsizetype r = 0; r < other.m_rows; ++r)
            std::move(other.cell(r), other.cell(r) + m_width, appendRow());
        other.clear();
    }
    void removeAt(qsizetype row)
    {
        for (qsizetype r = row + 1; r < m_rows; ++r)
            std::move(cell(r), cell(r) + m_width, cell(r - 1));
        std::vector<QVariant> &last = m_blocks.back();
        last.resize(last.size() - size_t(m_width));
        if (--m_rows % m_blockRows == 0)
            m_blocks.pop_back();
    }

    // Every row made this wide: cells added are null, cells past it dropped.
    void setWidth(int width)
    {
        if (width == m_width)
            return;
        RowTable wider(width);
        const int kept = qMin(width, m_width);
        for (qsizetype r = 0; r < m_rows; ++r)
            std::move(cell(r), cell(r) + kept, wider.appendRow());
        *this = std::move(wider);
    }

private:
    // Rows are kept in blocks of about this size, each allocated once at its
    // full size: one block grown by doubling copied every value held so far
    // at each growth, and touched fresh memory twice.
    static constexpr qsizetype BlockBytes = 32 * 1024;
    static qsizetype blockRowsFor(int width)
    {
        return qMax<qsizetype>(1, BlockBytes / qsizetype(sizeof(QVariant) * qMax(1, width)));
    }
    // The block the next row goes into, each allocated once at its full size.
    std::vector<QVariant> &blockForNewRow()
    {
        if (m_rows % m_blockRows == 0) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(size_t(m_blockRows) * size_t(m_width));
        }
        return m_blocks.back();
    }
    QVariant *cell(qsizetype row) { return m_blocks[size_t(row / m_blockRows)].data() + (row % m_blockRows) * m_width; }
    const QVariant *cell(qsizetype row) const
    {
        return m_blocks[size_t(row / m_blockRows)].data() + (row % m_blockRows) * m_width;
    }

    std::vector<std::vector<QVariant>> m_blocks;
    int m_width = 0;
    qsizetype m_blockRows = blockRowsFor(0);
    qsizetype m_rows = 0;
};
