CREATE TABLE customers (
  id        INTEGER NOT NULL,
  name      VARCHAR(80) NOT NULL,
  region_id INTEGER,
  created   TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX customers_name ON customers (name);
CREATE INDEX orders_customer ON orders (customer_id, placed_at);
CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 10000;
GRANT SELECT, UPDATE ON customers TO reporting;
DROP VIEW old_orders;
COMMIT;
