// TDatamodule1: the journal's data module, the one place through which every
// window reaches the data. It holds the database "Brevant" (directory
// "data"), the five tables, the four data sources of the record tables, the
// utility query and the report and graph queries, each a public member named
// as its component. The global Datamodule1 points at the one instance.
//
// Building it is the data module's loading: the components are made with
// their properties, BrevantDB connects (which starts the default session and
// with it the engine), then Datamodule1Create runs the schema routine
// inside the creation guard: its error is reported through the application
// object's exception handler and the construction goes on. An error while
// BrevantDB connects leaves the constructor.
//
// Ownership: the data module owns every component below (they are its
// components and go with it); the pointers stay valid for its whole life.
// The data module itself is owned by the component given to the
// constructor (the application object in the program); freeing it frees
// its components, which closes the tables and queries.
// Invariants:
//   1. Datamodule1 == this from the start of the constructor until the
//      destructor begins (nullptr again when the constructor fails);
//      nullptr when no data module exists.
//   2. Every table and query has DatabaseName "Brevant", LockRetryCount 15
//      and LockWaitTime 100.
// Requires: the data-access components are started
// (StartDataAccessComponents) for the whole life of the data module.
#pragma once

#include "classlib/component.h"

class TAutoIncField;
class TBooleanField;
class TDateField;
class TGraphicField;
class TIntegerField;
class TMemoField;
class TStringField;
class TDataSource;
class TVarnelDatabase;
class TVarnelQuery;
class TVarnelTable;

class TDatamodule1 : public TComponent {
 public:
  // Builds and loads the data module, then runs Datamodule1Create.
  explicit TDatamodule1(TComponent* AOwner);
  ~TDatamodule1() override;
  TDatamodule1(const TDatamodule1&) = delete;
  TDatamodule1& operator=(const TDatamodule1&) = delete;

  // OnCreate: the schema routine (CreateDataTables).
  void Datamodule1Create();

  // "Brevant" on "data", session "Default", connected while loading.
  TVarnelDatabase* BrevantDB = nullptr;

  // "type1.dat" .. "type4.dat" and "defaults.DAT". Type4Table opens on the
  // "Name" index; the others on the primary index.
  TVarnelTable* Type1Table = nullptr;
  TVarnelTable* Type2Table = nullptr;
  TVarnelTable* Type3Table = nullptr;
  TVarnelTable* Type4Table = nullptr;
  TVarnelTable* DefaultsTable = nullptr;

  // On Type1Table .. Type4Table.
  TDataSource* Type1Source = nullptr;
  TDataSource* Type2Source = nullptr;
  TDataSource* Type3Source = nullptr;
  TDataSource* Type4Source = nullptr;

  // RequestLive, no SQL: the sample rows' deletion.
  TVarnelQuery* StandardUpdateQuery = nullptr;
  // "select * from type1" .. "select * from type4": the listings.
  TVarnelQuery* Type1ReportQuery = nullptr;
  TVarnelQuery* Type2ReportQuery = nullptr;
  TVarnelQuery* Type3ReportQuery = nullptr;
  TVarnelQuery* Type4ReportQuery = nullptr;
  // "select category, count(type1num) from type1 group by category" and the
  // same for type2 and type4: the category graphs.
  TVarnelQuery* Type1GraphQuery = nullptr;
  TVarnelQuery* Type2GraphQuery = nullptr;
  TVarnelQuery* Type4GraphQuery = nullptr;

  // Persistent fields of Type3Table, in its field order.
  TAutoIncField* Type3TableRecordNum = nullptr;
  TStringField* Type3TableResourceName = nullptr;
  TDateField* Type3TablePhotoDate = nullptr;
  TStringField* Type3TableCategory = nullptr;
  TMemoField* Type3TableDetails = nullptr;
  TIntegerField* Type3TableType3Num = nullptr;
  TGraphicField* Type3TablePic = nullptr;

  // Persistent fields of Type4Table, in its field order.
  TAutoIncField* Type4TableRecordNum = nullptr;
  TStringField* Type4TableLinkName = nullptr;
  TStringField* Type4TableURL = nullptr;
  TStringField* Type4TableParmURL = nullptr;
  TStringField* Type4TableParmPrefix = nullptr;
  TStringField* Type4TableParmSuffix = nullptr;
  TStringField* Type4TableURLSuffix = nullptr;
  TStringField* Type4TableParmSeparator = nullptr;
  TBooleanField* Type4TableIsDefaultStock = nullptr;
  TIntegerField* Type4TableType4Num = nullptr;
  TGraphicField* Type4Tablepic = nullptr;
  TStringField* Type4TableCategory = nullptr;
  TMemoField* Type4TableDetails = nullptr;
};

// The data module of the program; nullptr while none exists.
extern TDatamodule1* Datamodule1;
