/*
 * Builds the data module in one pass: the database component first, then the tables, the data
 * sources on the record tables, the persistent fields of Type3Table and Type4Table, and last the
 * queries. The helper templates and functions give each component the data module as owner, so the
 * members are plain pointers that nothing here deletes one by one. The constructor treats errors
 * in two ways: one raised while building clears the global and leaves the constructor, one raised
 * by the schema routine goes to the application object and the data module stays in place.
 */
#include "app/data/datamodule.h"

#include <string>

#include "app/schema/create_data_tables.h"
#include "classlib/application.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/boolean_field.h"
#include "classlib/dataset/data_source.h"
#include "classlib/dataset/date_time_field.h"
#include "classlib/dataset/integer_field.h"
#include "classlib/dataset/string_field.h"
#include "components/session/database.h"
#include "components/table/varnel_table.h"
#include "app/data/datamodule_queries.h"

TDatamodule1* Datamodule1 = nullptr;

namespace {

constexpr char kDatabaseName[] = "Brevant";

// T needs a constructor taking the owner. The result belongs to owner, so callers keep the pointer
// but must not delete it.
template <class T>
T* Component(TComponent* owner, const std::string& name) {
  auto* component = new T(owner);
  component->SetName(name);
  return component;
}

TVarnelTable* Table(TComponent* owner, const std::string& name, const std::string& tableName) {
  auto* table = Component<TVarnelTable>(owner, name);
  table->SetDatabaseName(kDatabaseName);
  table->SetTableName(tableName);
  // The same 15 and 100 are written again in Query in datamodule_queries.cpp; a change here needs
  // the same change there.
  table->SetLockRetryCount(15);
  table->SetLockWaitTime(100);
  return table;
}

TDataSource* Source(TComponent* owner, const std::string& name, TVarnelTable* table) {
  auto* source = Component<TDataSource>(owner, name);
  source->SetDataSet(table);
  return source;
}

// A persistent field named table name + field name, bound to table.
template <class T>
T* Persistent(TComponent* owner, TVarnelTable* table, const std::string& fieldName, int size = 0,
              bool required = false) {
  // The table's name in front keeps component names apart: "Category" becomes "Type3TableCategory"
  // on one table and "Type4TableCategory" on the other. The table must therefore have its name
  // before its fields are made.
  auto* field = Component<T>(owner, table->Name() + fieldName);
  field->SetFieldName(fieldName);
  // Size 0 means that the field class keeps its own size, as for the date, memo, graphic and
  // number fields below.
  if (size != 0) field->SetSize(size);
  field->SetRequired(required);
  // Attached last, so the table receives a field whose name, size and required flag are already
  // set.
  field->SetDataSet(table);
  return field;
}

}  // namespace

TDatamodule1::TDatamodule1(TComponent* AOwner) : TComponent(AOwner) {
  SetName("Datamodule1");
  // The global names the data module while it is being created, as the
  // creation handler's routines reach the database through it.
  Datamodule1 = this;
  try {
    // Declared inside the try block, so on an error it is destroyed before the handler below runs.
    TComponentLoader load(this);
    BrevantDB = Component<TVarnelDatabase>(this, "BrevantDB");
    BrevantDB->SetDatabaseName(kDatabaseName);
    BrevantDB->SetDirectory("data");
    BrevantDB->SetSessionName("Default");
    // Set while loading is still under way; the connection itself is made by load.Finish(), when
    // the tables and queries exist.
    BrevantDB->SetConnected(true);

    Type1Table = Table(this, "Type1Table", "type1.dat");
    Type2Table = Table(this, "Type2Table", "type2.dat");
    Type3Table = Table(this, "Type3Table", "type3.dat");
    Type4Table = Table(this, "Type4Table", "type4.dat");
    Type4Table->SetIndexName("Name");
    DefaultsTable = Table(this, "DefaultsTable", "defaults.DAT");

    Type1Source = Source(this, "Type1Source", Type1Table);
    Type2Source = Source(this, "Type2Source", Type2Table);
    Type3Source = Source(this, "Type3Source", Type3Table);
    Type4Source = Source(this, "Type4Source", Type4Table);

    TVarnelTable* t3 = Type3Table;
    Type3TableRecordNum = Persistent<TAutoIncField>(this, t3, "RecordNum", 0, true);
    Type3TableResourceName = Persistent<TStringField>(this, t3, "ResourceName", 250);
    Type3TablePhotoDate = Persistent<TDateField>(this, t3, "PhotoDate");
    Type3TableCategory = Persistent<TStringField>(this, t3, "Category", 40);
    Type3TableDetails = Persistent<TMemoField>(this, t3, "Details");
    Type3TableType3Num = Persistent<TIntegerField>(this, t3, "Type3Num");
    Type3TablePic = Persistent<TGraphicField>(this, t3, "Pic");

    TVarnelTable* t4 = Type4Table;
    Type4TableRecordNum = Persistent<TAutoIncField>(this, t4, "RecordNum", 0, true);
    Type4TableLinkName = Persistent<TStringField>(this, t4, "LinkName", 250);
    Type4TableURL = Persistent<TStringField>(this, t4, "URL", 250);
    Type4TableParmURL = Persistent<TStringField>(this, t4, "ParmURL", 250);
    Type4TableParmPrefix = Persistent<TStringField>(this, t4, "ParmPrefix", 30);
    Type4TableParmSuffix = Persistent<TStringField>(this, t4, "ParmSuffix", 30);
    Type4TableURLSuffix = Persistent<TStringField>(this, t4, "URLSuffix", 60);
    Type4TableParmSeparator = Persistent<TStringField>(this, t4, "ParmSeparator", 20);
    Type4TableIsDefaultStock = Persistent<TBooleanField>(this, t4, "IsDefaultStock");
    Type4TableType4Num = Persistent<TIntegerField>(this, t4, "Type4Num");
    Type4Tablepic = Persistent<TGraphicField>(this, t4, "pic");
    Type4TableCategory = Persistent<TStringField>(this, t4, "Category", 40);
    Type4TableDetails = Persistent<TMemoField>(this, t4, "Details");

    CreateDataModuleQueries(*this);
    load.Finish();  // BrevantDB connects
  } catch (...) {
    // C++ does not run the destructor of an object whose constructor throws, so the global has to
    // be cleared here or it would point at a dead object.
    Datamodule1 = nullptr;
    throw;
  }
  // A separate block, because the data module is fully loaded by now: an error here must not reach
  // the handler above, which would clear the global and end the construction.
  try {
    Datamodule1Create();
  } catch (...) {
    Application().HandleException(this);
  }
}

TDatamodule1::~TDatamodule1() {
  // The comparison matters if a second data module was built meanwhile: its constructor took over
  // the global, and destroying the older one must not clear it.
  if (Datamodule1 == this) Datamodule1 = nullptr;
  Destroying();
  // Frees the components before the base destructor runs. The global no longer points here by
  // then, so code reached from their destruction cannot find this half-destroyed object through
  // it.
  DestroyComponents();
}

void TDatamodule1::Datamodule1Create() { CreateDataTables(); }
