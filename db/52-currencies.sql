# The currencies with their rate to the euro, kept from the Extras menu. A currency is known by its name;
# the counter key is there for the field copy only. Faktor2 is written as 0 and not read.

CREATE TABLE Waehrung (WaId counter, Waehrung text(100), Faktor double, Faktor2 double);

INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (340, 'Waehrung.WaId', 0);
