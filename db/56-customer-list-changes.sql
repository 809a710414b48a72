# The customer list follows what other workstations change without reading every customer again. Each
# change of what it shows leaves one row here: a customer made, changed or deleted, the names of his
# person changed, his person deleted. KdId is the customer's key, Stand the change's mark. A list reads the
# horizon (Sys_KundenHorizont) before it reads the customers, and at its next return reads just the
# customers of the rows whose mark is at or above it; a mark never comes lower than a horizon read before
# its change was committed, however the writers' transactions overlap.
# Triggers write the rows, so that every writer leaves them: the program, the field copies'
# synchronisation and programs of others alike. A "Sys_" table: the synchronisation neither replays it nor
# expects it in Sys_PrimKeyValues.
CREATE TABLE Sys_KundenAenderungen (Stand bigint, KdId int);
CREATE INDEX IX_Sys_KundenAenderungen_Stand ON Sys_KundenAenderungen (Stand);
CREATE VIEW Sys_KundenHorizont AS SELECT CHANGEHORIZON(Sys_KundenAenderungen.Stand) AS Stand;

CREATE TRIGGER Kundenliste_Kunde_neu AFTER INSERT ON Kunden FOR EACH ROW $$
    INSERT INTO Sys_KundenAenderungen (Stand, KdId) VALUES (CHANGEMARK(Sys_KundenAenderungen.Stand), NEW.KdId) $$;
# A changed key leaves both keys: the old one's row goes from the list.
CREATE TRIGGER Kundenliste_Kunde_geaendert AFTER UPDATE ON Kunden FOR EACH ROW $$
    INSERT INTO Sys_KundenAenderungen (Stand, KdId) VALUES (CHANGEMARK(Sys_KundenAenderungen.Stand), NEW.KdId);
    INSERT INTO Sys_KundenAenderungen (Stand, KdId)
        SELECT CHANGEMARK(Sys_KundenAenderungen.Stand), OLD.KdId WHERE OLD.KdId <> NEW.KdId $$;
CREATE TRIGGER Kundenliste_Kunde_geloescht AFTER DELETE ON Kunden FOR EACH ROW $$
    INSERT INTO Sys_KundenAenderungen (Stand, KdId) VALUES (CHANGEMARK(Sys_KundenAenderungen.Stand), OLD.KdId) $$;

# A person's row holds the names the list shows of each of his customers.
CREATE TRIGGER Kundenliste_Person_neu AFTER INSERT ON Persadr FOR EACH ROW $$
    INSERT INTO Sys_KundenAenderungen (Stand, KdId)
        SELECT CHANGEMARK(Sys_KundenAenderungen.Stand), KdId FROM Kunden WHERE pid = NEW.pid $$;
CREATE TRIGGER Kundenliste_Person_geaendert AFTER UPDATE ON Persadr FOR EACH ROW $$
    INSERT INTO Sys_KundenAenderungen (Stand, KdId)
        SELECT CHANGEMARK(Sys_KundenAenderungen.Stand), KdId FROM Kunden WHERE pid = NEW.pid OR pid = OLD.pid $$;
CREATE TRIGGER Kundenliste_Person_geloescht AFTER DELETE ON Persadr FOR EACH ROW $$
    INSERT INTO Sys_KundenAenderungen (Stand, KdId)
        SELECT CHANGEMARK(Sys_KundenAenderungen.Stand), KdId FROM Kunden WHERE pid = OLD.pid $$;
