#pragma once
// YArray2D<Cell>: a table of cells, each row its own block of `columns` cells.
#include <memory>
#include <type_traits>
#include <vector>

template <class Cell> class YArray2D {
    static_assert(std::is_trivially_destructible_v<Cell>, "cells need no destruction");

public:
    // Replaces the table by one of columns x rows value-initialised cells.
    void Allocate(int columns, int rows)
    {
        Free();
        if (columns <= 0 || rows <= 0)
            return;
        m_rows.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r)
            m_rows.push_back(std::make_unique<Cell[]>(size_t(columns)));
        m_columns = columns;
    }
    // Frees every row, then the row table; columns and rows become 0.
    void Free() noexcept
    {
        m_rows.clear();
        m_rows.shrink_to_fit();
        m_columns = 0;
    }

    int GetColumns() const noexcept { return m_columns; }
    int GetRows() const noexcept { return int(m_rows.size()); }
    Cell* operator[](int row) noexcept { return m_rows[size_t(row)].get(); }
    const Cell* operator[](int row) const noexcept { return m_rows[size_t(row)].get(); }

private:
    std::vector<std::unique_ptr<Cell[]>> m_rows;
    int m_columns = 0;
};
