# Commission: the advisers' hierarchy levels, and the commission value of each level per product.
# A level's value without a product is kept with PrId -1; HrId -1 in Betreuer and Provisionen means
# "no level".
CREATE TABLE Hierarchien (HrId counter, Bezeichnung text(100));
CREATE TABLE ProvWerte (WrId counter, HrId int, PrId int, Wert double);
CREATE INDEX IX_ProvWerte_HrId ON ProvWerte (HrId);
CREATE INDEX IX_ProvWerte_PrId ON ProvWerte (PrId);

# The field copy's bookkeeping: levels come before the advisers that hold them, values after the
# products they belong to.
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (85, 'Hierarchien.HrId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (115, 'ProvWerte.WrId', 0);
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Hierarchien', 'HrId', 'Betreuer', 'HrId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Hierarchien', 'HrId', 'Provisionen', 'HrId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Hierarchien', 'HrId', 'ProvWerte', 'HrId');
INSERT INTO Sys_References (MainTab, MainKey, RefTab, RefKey) VALUES ('Produkte', 'iSpId', 'ProvWerte', 'PrId');
