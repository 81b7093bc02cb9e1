select o.id, o.placed_at, c.name customer, sum(l.qty * l.price) total from orders o, customers c, order_lines l where o.customer_id = c.id and l.order_id = o.id and o.placed_at >= '2026-01-01' and c.region in (select r.code from regions r where r.active = 1) group by o.id, o.placed_at, c.name having sum(l.qty * l.price) > 100 order by total desc;
update orders set status = 'shipped', shipped_at = current_timestamp where id = :order_id;
insert into audit_log (event, order_id) values ('ship', :order_id);
