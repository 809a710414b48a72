# The two lists of the personal lines that the office keeps from the Extras menu: the investment funds
# that a unit-linked life contract's portfolio chooses from, and the progression scales that an accident
# contract chooses for each insured person. Both start empty; a name may be missing (NULL) or appear
# twice, the entries are told apart by their keys.

CREATE TABLE Fonds (iFoId counter, Fonds text(100));
CREATE TABLE Progression (iPgId counter, Staffel text(100));

INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (320, 'Fonds.iFoId', 0);
INSERT INTO Sys_PrimKeyValues (SortKey, TableCol, LastKey) VALUES (330, 'Progression.iPgId', 0);
