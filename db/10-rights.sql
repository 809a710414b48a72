# Users, groups and rights. The rights layer of the database library enforces what the rights
# administration writes here; a watched table T also has its rights table Sec_T, created when T is
# put under watch.
#
# Groups: 1 is the administrators, 2 the group new users join. The keys come from the counter, so
# that the key sequence stays ahead of them on every engine.
CREATE TABLE Sys_Groups (GID counter, Name text(100));
INSERT INTO Sys_Groups (Name) VALUES ('Administratoren');
INSERT INTO Sys_Groups (Name) VALUES ('Benutzer');

# Password holds the encoded Argon2id hash of the login password, never the password itself.
CREATE TABLE Sys_Users (UID counter, pid int, GID int, Password text(255),
    MustChangePassword yesno DEFAULT 0);
CREATE INDEX IX_Sys_Users_pid ON Sys_Users (pid);

# The watched tables: Name as the administrator chose it, PrimKey the column that the rights rows'
# RefIndex refers to.
CREATE TABLE Sys_Tables (TID counter, Name text(64), PrimKey text(64));

# A group's default rights letters on one watched table.
CREATE TABLE Sys_TableSec (GID int, TID int, Rechte text(4));

# One row: whether the database may be changed (a field copy being prepared is locked).
CREATE TABLE Sys_SecInfo (CanChange yesno);
INSERT INTO Sys_SecInfo (CanChange) VALUES (1);

# The persons: customers, contact persons, advisers and the users themselves (Sys_Users.pid).
# References to other rows are 0 when there is none; FId is never NULL, since a NOT IN over it
# would match nothing once a single NULL stood in it.
CREATE TABLE Persadr (pid counter, id int DEFAULT 0, FId int NOT NULL DEFAULT 0, Anrede text(50),
    Vorname text(100), Nachname text(100), Namenszusatz text(50), Bemerkung memo,
    TelefonPriv text(50), TelefonGesch text(50), Fax text(50), eMail text(100), Handy text(50));
CREATE INDEX IX_Persadr_Nachname ON Persadr (Nachname);
CREATE INDEX IX_Persadr_FId ON Persadr (FId);
CREATE INDEX IX_Persadr_id ON Persadr (id);
