// The table model over a data source container: each child data source is a column whose "Label" and "Type"
// describe it and whose items' "Value"s are its cells; any change in the container rebuilds the model.
#pragma once

#include "ui/core/UIDataSource.h"
#include "ui/core/UIDataSourceContainer.h"
#include "ui/core/UITableModel.h"

class UITableModelDefault : public UITableModel, public UINotification {
public:
    static constexpr int TypeId = UITypeTableModelDefault;

    UITableModelDefault() = default;
    // Lets go of the container and tells the listeners the model is empty (codes 7 and 5).
    ~UITableModelDefault() override;

    bool IsA(int typeId) const override { return typeId == TypeId || UITableModel::IsA(typeId); }
    const char* GetTypeName() const override { return "TableModelDefault"; }
    UIBaseObject* NewInstance() const override { return new UITableModelDefault; }
    void GetPropertyNames(UIPropertyNameSet& names) const override;
    bool SetProperty(std::string_view name, const UIString& value) override;
    bool GetProperty(std::string_view name, UIString& value) const override;

    bool GetValueText(int32_t row, int32_t column, UIString& value) const override;
    bool GetValueImage(int32_t row, int32_t column, UIImageStyle*& value) const override;
    bool GetValueBool(int32_t row, int32_t column, bool& value) const override;
    bool GetValueWidget(int32_t row, int32_t column, UIWidget*& value) const override;
    bool GetValueInteger(int32_t row, int32_t column, int32_t& value) const override;
    bool GetValueFloat(int32_t row, int32_t column, float& value) const override;
    bool GetColumnLabel(int32_t column, UIString& label) const override;
    int32_t GetColumnType(int32_t column) const override;
    int32_t GetColumnCount() const override;
    int32_t GetRowCount() const override;

    // Every notification of the held container rebuilds the model (codes 7 then 5).
    void Notify(UINotificationServer* server, UIBaseObject* argument, int code) override;

    void SetDataSourceContainer(UIDataSourceContainer* container);
    UIDataSourceContainer* GetDataSourceContainer() const { return m_container; }
    UIDataSource* GetColumnDataSource(int32_t column) const;
    UIDataSource* FindColumnDataSource(std::string_view name) const;
    UIData* GetData(int32_t row, int32_t column) const;
    UIData* GetDataAtModelRow(int32_t modelRow, int32_t column) const;
    // Appends a new item with the name (when not empty) and "Value" to the column; null when the column is
    // not a data source.
    UIData* AddCell(int32_t column, std::string_view name, const UIString& value);
    // Empties every column without listening; the model is not rebuilt by this call.
    void ClearRows();
    // Empties every data source child of the container.
    static void ClearDataSources(UIDataSourceContainer& container);

private:
    void Listen(bool on);

    UIDataSourceContainer* m_container = nullptr;
};
