insert into customers (id, name, region_id) values (1, 'Acme; Inc.', 3);
INSERT INTO orders (id, customer_id, placed_at, status)
  SELECT seq.nextval, c.id, SYSDATE, 'draft' FROM customers c WHERE c.region_id = 3;
update orders set status = 'shipped', shipped_at = current_timestamp
 where id in (select order_id from shipments where carrier = 'ups') and status <> 'cancelled';
DELETE FROM order_lines WHERE order_id NOT IN (SELECT id FROM orders);
update t set a = a || '-x', b = b * -1, c = (select max(c) from u where u.k = t.k);
rollback;
